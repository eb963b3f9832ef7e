#include "exports/OutputFile.h"

#include "base/Error.h"
#include "platform/Paths.h"
#include "platform/Platform.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace pondus {

namespace {

std::string fileError(const char* what, const std::string& name, const std::error_code& error) {
    return std::string(what) + " \"" + name + "\". " + error.message();
}

std::filesystem::path resolvedTarget(const std::string& name) {
    if (name.empty())
        throw Error("Cannot create file \"\". No file name is given");
    return resolveName(name);
}

struct PutInPlace {
    FileStamp stamp;
    WrittenFile content;
};

// The files put in place by this process, by their resolved names.
class WrittenFiles {
public:
    void note(const std::filesystem::path& target, WrittenFile content) {
        std::lock_guard lock(m_mutex);
        m_files[target.native()] = {fileStamp(target), std::move(content)};
    }
    std::optional<WrittenFile> find(const std::filesystem::path& target) {
        std::lock_guard lock(m_mutex);
        auto entry = m_files.find(target.native());
        if (entry == m_files.end() || entry->second.stamp != fileStamp(target))
            return std::nullopt;
        return entry->second.content;
    }

private:
    std::mutex m_mutex;
    std::map<std::filesystem::path::string_type, PutInPlace> m_files;
};

WrittenFiles& writtenFiles() {
    static WrittenFiles files;
    return files;
}

} // namespace

OutputFile::OutputFile(const std::string& name) : m_name(name), m_file(resolvedTarget(name)) {
    if (!m_file.isOpen())
        throw Error(fileError("Cannot create file", name, m_file.error()));
}

void OutputFile::writeLine(std::string_view line) {
    if (!m_file.write(line) || !m_file.write("\r\n"))
        failWriting();
    m_hash.update(line);
    m_hash.update("\r\n");
    m_bytes += line.size() + 2;
    m_lines += uint64_t(std::count(line.begin(), line.end(), '\n')) + 1;
}

void OutputFile::complete() {
    if (!m_file.finishWriting())
        failWriting();
}

void OutputFile::switchIn() {
    if (!m_file.switchIn())
        failWriting();
    writtenFiles().note(resolveName(m_name), {m_bytes, m_hash.hexDigest(), m_lines});
}

void OutputFile::failWriting() const {
    throw Error(fileError("Cannot write to file", m_name, m_file.error()));
}

std::optional<WrittenFile> lastWritten(const std::string& name) {
    if (name.empty())
        return std::nullopt;
    return writtenFiles().find(resolveName(name));
}

} // namespace pondus
