/*
 * Writes a run's output through a ReplacementFile. Lines are buffered into 64 KiB blocks, and each
 * passed-on block is hashed, copied and counted. complete flushes; switchIn replaces the target;
 * summary reports name, size, SHA-256 and line count.
 */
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

// m_file is built from this result, so leftovers are removed before the ReplacementFile opens its
// temporary file.
std::filesystem::path withoutLeftovers(const std::filesystem::path& target) {
    ReplacementFile::removeLeftovers(target);
    return target;
}

} // namespace

OutputFile::OutputFile(const std::string& name, FileCopy* copy)
    : m_name(name), m_file(withoutLeftovers(resolvedTarget(name))), m_copy(copy) {
    if (!m_file.isOpen())
        throw Error(fileError("Cannot create file", name, m_file.error()));
}

void OutputFile::writeLine(std::string_view line) {
    m_block.append(line);
    m_block.append("\r\n");
    // A line holding newlines counts them plus one for its ending: "a\nb" counts 2.
    m_lines += uint64_t(std::count(line.begin(), line.end(), '\n')) + 1;
    if (m_block.size() >= BlockSize)
        passOnBlock();
}

void OutputFile::writeBytes(std::string_view bytes) {
    // Flushing the block first keeps buffered lines ahead of these bytes; no ending is added here.
    passOnBlock();
    passOn(bytes);
    m_lines += uint64_t(std::count(bytes.begin(), bytes.end(), '\n'));
}

void OutputFile::complete() {
    passOnBlock();
    if (!m_file.finishWriting())
        failWriting();
}

void OutputFile::passOn(std::string_view bytes) {
    // A failed write throws before the hash or copy is updated, so they only see bytes the file
    // accepted.
    if (!m_file.write(bytes))
        failWriting();
    m_hash.update(bytes);
    if (m_copy)
        m_copy->append(bytes);
    m_bytes += bytes.size();
}

void OutputFile::passOnBlock() {
    if (m_block.empty())
        return;
    passOn(m_block);
    m_block.clear();
}

void OutputFile::switchIn() {
    if (!m_file.switchIn())
        failWriting();
}

SwitchedFile OutputFile::summary() const {
    // Works on a copy because summary is const.
    Sha256 hash = m_hash;
    return {m_name, m_bytes, hash.hexDigest(), m_lines};
}

void OutputFile::failWriting() const {
    throw Error(fileError("Cannot write to file", m_name, m_file.error()));
}

} // namespace pondus
