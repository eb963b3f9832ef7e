#include "exports/OutputFile.h"

#include "base/Error.h"
#include "platform/Paths.h"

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

} // namespace

OutputFile::OutputFile(const std::string& name) : m_name(name), m_file(resolvedTarget(name)) {
    if (!m_file.isOpen())
        throw Error(fileError("Cannot create file", name, m_file.error()));
}

void OutputFile::writeLine(std::string_view line) {
    if (!m_file.write(line) || !m_file.write("\r\n"))
        failWriting();
}

void OutputFile::complete() {
    if (!m_file.finishWriting())
        failWriting();
}

void OutputFile::switchIn() {
    if (!m_file.switchIn())
        failWriting();
}

void OutputFile::failWriting() const {
    throw Error(fileError("Cannot write to file", m_name, m_file.error()));
}

} // namespace pondus
