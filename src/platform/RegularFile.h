#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace pondus {

// A part of a regular file and the file's size when it was read.
struct FilePart {
    unsigned long long fileSize = 0;
    std::string bytes;
};

// At most `most` bytes of the file from offset on (fewer where it ends). Nothing
// when the file is missing or cannot be read, or is not a regular file: a FIFO,
// a device (a link to /dev/zero, for one) or a folder is never read from, so a
// reader neither waits on it nor fills its memory from it.
std::optional<FilePart> readRegularFile(const std::filesystem::path& path,
                                        unsigned long long offset, size_t most);

} // namespace pondus
