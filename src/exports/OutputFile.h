#pragma once

#include "base/Sha256.h"
#include "exports/FileCopies.h"
#include "platform/ReplacementFile.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace pondus {

// A file of a run as it was put in place, hashed as it was written.
struct SwitchedFile {
    std::string name; // as the file field or the settings give it
    uint64_t bytes = 0;
    std::string sha256;
    uint64_t lines = 0;
};

// A scale file, list file or converted file. Its lines, each ended by CR LF,
// are gathered in blocks, and each block goes to the hash, to the copy and
// through a buffer into a temporary file beside the target; the target
// is replaced only by commit: a run that fails, is refused or is killed before
// leaves the earlier file exactly as it was. Every failure ends the run with
// the file system's error: "Cannot create file ..." or "Cannot write to file ...".
class OutputFile {
public:
    // name: as typed in a file field or read from the settings. Temporary
    // files that killed runs left beside the target are removed first. copy,
    // when given, takes every byte written as well.
    explicit OutputFile(const std::string& name, FileCopy* copy = nullptr);

    void writeLine(std::string_view line);
    // Bytes as they are, for a file put back whole.
    void writeBytes(std::string_view bytes);
    // Everything written is on disk; the target is not touched yet.
    void complete();
    // Puts the completed file in place of the target.
    void switchIn();
    void commit() {
        complete();
        switchIn();
    }

    // After complete: the completed temporary file and the file it replaces.
    const std::filesystem::path& temporary() const { return m_file.temporary(); }
    const std::filesystem::path& target() const { return m_file.target(); }
    // What the file holds once switched in.
    SwitchedFile summary() const;

private:
    // Lines go on a block at a time: handing each line to the file, the hash
    // and the copy apart cost more than the gathering.
    static constexpr size_t BlockSize = 64 * 1024;

    void passOn(std::string_view bytes);
    void passOnBlock();
    [[noreturn]] void failWriting() const;

    std::string m_name;
    ReplacementFile m_file;
    FileCopy* m_copy;
    Sha256 m_hash;
    uint64_t m_bytes = 0;
    uint64_t m_lines = 0;
    std::string m_block; // lines not passed on yet
};

} // namespace pondus
