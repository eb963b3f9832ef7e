#include "exports/OutputFile.h"

#include "base/Error.h"
#include "platform/Paths.h"
#include "platform/Platform.h"

#include <algorithm>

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

std::filesystem::path withoutLeftovers(const std::filesystem::path& target) {
    ReplacementFile::removeLeftovers(target);
    return target;
}

} // namespace

OutputFile::OutputFile(const std::string& name)
    : m_name(name), m_file(withoutLeftovers(resolvedTarget(name))) {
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
}

SwitchedFile OutputFile::summary() const {
    Sha256 hash = m_hash;
    return {m_name, m_bytes, hash.hexDigest(), m_lines};
}

void OutputFile::failWriting() const {
    throw Error(fileError("Cannot write to file", m_name, m_file.error()));
}

} // namespace pondus
