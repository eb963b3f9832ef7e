#pragma once

#include "exports/FileCopies.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pondus {

// Packs the files of a send while they are written, each line coded against
// the line before and the coded lines through zlib, so that the send history
// can keep them. Of a file's bytes only the line that goes on in the next
// bytes waits in memory, never the whole file. The packing runs in the send's
// own thread: a second thread would cost more than it saves, as the C
// library's heap takes a lock on every allocation once a process has two
// threads, and the walk allocates for every record.
class FilePacker : public FileCopies {
public:
    FilePacker();
    ~FilePacker() override;
    FilePacker(const FilePacker&) = delete;
    FilePacker& operator=(const FilePacker&) = delete;

    FileCopy* copyOf(const std::string& name) override;

    // The packed bytes of the file of this name, handed over once, or
    // nothing when it was not written or could not be packed.
    std::optional<std::string> packedOf(const std::string& name);

private:
    class Stream;

    // In the order asked for; a name asked for again (two files of a run
    // under one name) gets a stream of its own, and the last one counts.
    std::vector<std::pair<std::string, std::unique_ptr<Stream>>> m_streams;
};

// The bytes of a file packed by FilePacker; fails with an Error when the
// packed bytes are damaged or do not unpack to size bytes.
std::string unpackFile(std::string_view packed, uint64_t size);

} // namespace pondus
