// The text conversion on any source file, with cutting positions taken from
// the input too: it completes or reports an error, and never leaves a
// half-written target.
#include "FuzzSupport.h"
#include "exports/TextConversion.h"
#include "settings/IniFile.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

using namespace pondus;

namespace {

std::string readWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Positions and lengths from the first bytes of the input, mostly small.
std::string number(std::string_view& input) {
    if (input.empty())
        return "0";
    int n = static_cast<signed char>(input.front());
    input.remove_prefix(1);
    return std::to_string(n);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::string settings =
        "[BRAVUS]\r\nSOURCE_STROW=01\r\nSOURCE_ENDROW=09\r\nSOURCE_DIGITROW=" + number(input) +
        "\r\n";
    for (const char* key : {"SOURCE_PLUS", "SOURCE_PLUL", "SOURCE_PRICES", "SOURCE_PRICEL",
                            "SOURCE_DESCS", "SOURCE_DESCL"})
        settings += std::string(key) + "=" + number(input) + "\r\n";
    settings += "[ISHIDA BC-3000]\r\nTARGET_FIELD1=A\r\nTARGET_FIELD2=B\r\nTARGET_FIELD3=C\r\n";

    const auto& folder = fuzz::scratchFolder();
    fuzz::writeWholeFile(folder / "Scale.ini", settings);
    fuzz::writeWholeFile(folder / "Bravus.txt", input);
    const std::string earlier = "earlier complete file\r\n";
    fuzz::writeWholeFile(folder / "Out.txt", earlier);

    IniFile file(folder / "Scale.ini");
    QuietFrontend frontend;
    ConvertRequest request{"BRAVUS", "ISHIDA BC-3000", (folder / "Bravus.txt").string(),
                           (folder / "Out.txt").string()};
    bool completed = runTextConversion(request, file, frontend).has_value();
    std::string output = readWholeFile(folder / "Out.txt");
    if (!completed && output != earlier)
        std::abort(); // a failed conversion touched the earlier file
    if (completed && !output.empty() && output.size() >= 2 &&
        output.compare(output.size() - 2, 2, "\r\n") != 0)
        std::abort(); // a completed file ends inside a line
    return 0;
}
