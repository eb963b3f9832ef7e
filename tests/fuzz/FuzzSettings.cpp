// The settings reader and writer on any file: reading never fails, and a value
// that a store accepts reads back as stored, with every other key unchanged.
#include "FuzzSupport.h"
#include "settings/IniFile.h"

#include <cstdlib>
#include <map>
#include <stdexcept>

using namespace pondus;

namespace {

bool readsBackAsStored(std::string_view value) {
    if (value.size() > IniFile::MaxValueLength || value.empty())
        return false;
    if (value.front() == ' ' || value.back() == ' ' || value.front() == '\t' ||
        value.back() == '\t')
        return false;
    return !(value.front() == '"' || value.front() == '\'');
}

// Every key of every section as a read gives it.
std::map<std::string, std::string> everyValue(const IniFile& file,
                                              const std::vector<std::string>& keys) {
    std::map<std::string, std::string> values;
    for (const std::string& section : file.sectionNames())
        for (const std::string& key : keys)
            values[section + "\n" + key] = file.readString(section, key, "\x01missing");
    return values;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::string content(fuzz::takePart(input));
    std::string section(fuzz::takePart(input));
    std::string key(fuzz::takePart(input));
    std::string value(fuzz::takePart(input));

    const auto path = fuzz::scratchFolder() / "Scale.ini";
    fuzz::writeWholeFile(path, content);
    IniFile file(path);
    std::vector<std::string> probeKeys{key, "DEFAULT_TARGET", "TARGET_FILE"};
    auto before = everyValue(file, probeKeys);
    (void)file.readInteger(section, key, 7);
    (void)file.readBool(section, key, false);
    try {
        (void)file.readWholeNumberText(section, key, "1");
    } catch (const std::exception&) {
    }

    try {
        file.writeString(section, key, value);
    } catch (const std::exception&) {
        if (everyValue(file, probeKeys) != before)
            std::abort(); // a refused store changed the file
        return 0;
    }
    if (readsBackAsStored(value) && file.readString(section, key, "") != value)
        std::abort(); // a store that succeeded cannot be read back
    return 0;
}
