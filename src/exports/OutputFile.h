#pragma once

#include "base/Sha256.h"
#include "platform/ReplacementFile.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pondus {

// A scale file, list file or converted file. Its lines, each ended by CR LF,
// go through a buffer into a temporary file beside the target, and the target
// is replaced only by commit: a run that fails, is refused or is killed before
// leaves the earlier file exactly as it was. Every failure ends the run with
// the file system's error: "Cannot create file ..." or "Cannot write to file ...".
class OutputFile {
public:
    // name: as typed in a file field or read from the settings.
    explicit OutputFile(const std::string& name);

    void writeLine(std::string_view line);
    // Everything written is on disk; the target is not touched yet.
    void complete();
    // Puts the completed file in place of the target.
    void switchIn();
    void commit() {
        complete();
        switchIn();
    }

private:
    [[noreturn]] void failWriting() const;

    std::string m_name;
    ReplacementFile m_file;
    Sha256 m_hash;
    uint64_t m_bytes = 0;
    uint64_t m_lines = 0;
};

// What a file held when an OutputFile of this process put it in place.
struct WrittenFile {
    uint64_t bytes = 0;
    std::string sha256;
    uint64_t lines = 0;
};
// The file of that name as this process last put it in place, hashed as it
// was written so that the send history need not read it back; nothing when
// this process has not written it or the file has changed since.
std::optional<WrittenFile> lastWritten(const std::string& name);

} // namespace pondus
