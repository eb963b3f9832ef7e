/*
 * Reads at most `most` bytes of a file from a byte offset, but only when the file is a regular
 * file on disk, and gives them with the file's size. Each platform branch has the same two steps:
 * readRegularFile opens the name, readOpenFile checks the open handle's type and reads, and the
 * handle is closed whatever the outcome. Nothing comes back when the open, the type check or a
 * read fails.
 */
#include "platform/RegularFile.h"

#include <algorithm>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace pondus {

#ifdef _WIN32

namespace {

// Pipes, devices and folders give nothing, since the type is checked on the open handle.
std::optional<FilePart> readOpenFile(HANDLE file, unsigned long long offset, size_t most) {
    BY_HANDLE_FILE_INFORMATION information;
    if (GetFileType(file) != FILE_TYPE_DISK || !GetFileInformationByHandle(file, &information) ||
        (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return std::nullopt;
    FilePart part;
    part.fileSize = (unsigned long long)information.nFileSizeHigh << 32 | information.nFileSizeLow;
    // An offset at or past the end gives the size with no bytes: with size 10 and offset 10, bytes
    // stays empty.
    if (offset >= part.fileSize)
        return part;
    // Size 100, offset 40 and most 1000 ask for min(1000, 60) = 60 bytes.
    part.bytes.resize(size_t(std::min<unsigned long long>(most, part.fileSize - offset)));
    LARGE_INTEGER position;
    position.QuadPart = LONGLONG(offset);
    if (!SetFilePointerEx(file, position, nullptr, FILE_BEGIN))
        return std::nullopt;
    size_t got = 0;
    while (got < part.bytes.size()) {
        DWORD read = 0;
        // Each ReadFile asks for at most 1 MiB, which keeps the count within a DWORD.
        DWORD wanted = DWORD(std::min<size_t>(part.bytes.size() - got, 1 << 20));
        if (!ReadFile(file, part.bytes.data() + got, wanted, &read, nullptr))
            return std::nullopt;
        if (read == 0)
            break;
        got += read;
    }
    // A file that got shorter during the read ends the loop early; bytes shrinks to what was read.
    part.bytes.resize(got);
    return part;
}

} // namespace

std::optional<FilePart> readRegularFile(const std::filesystem::path& path,
                                        unsigned long long offset, size_t most) {
    // Other processes may still write, rename or delete the file while it is read here.
    HANDLE file = CreateFileW(path.wstring().c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::nullopt;
    std::optional<FilePart> part = readOpenFile(file, offset, most);
    CloseHandle(file);
    return part;
}

#else

namespace {

std::optional<FilePart> readOpenFile(int fd, unsigned long long offset, size_t most) {
    struct stat information {};
    if (::fstat(fd, &information) != 0 || !S_ISREG(information.st_mode))
        return std::nullopt;
    FilePart part;
    part.fileSize = (unsigned long long)information.st_size;
    if (offset >= part.fileSize)
        return part;
    part.bytes.resize(size_t(std::min<unsigned long long>(most, part.fileSize - offset)));
    size_t got = 0;
    while (got < part.bytes.size()) {
        // pread reads at offset + got without moving a shared file position, and is repeated when
        // a signal interrupts it.
        ssize_t read =
            ::pread(fd, part.bytes.data() + got, part.bytes.size() - got, off_t(offset + got));
        if (read < 0 && errno == EINTR)
            continue;
        if (read < 0)
            return std::nullopt;
        if (read == 0)
            break;
        got += size_t(read);
    }
    part.bytes.resize(got);
    return part;
}

} // namespace

std::optional<FilePart> readRegularFile(const std::filesystem::path& path,
                                        unsigned long long offset, size_t most) {
    // O_NONBLOCK: opening a FIFO must not wait for a writer before fstat tells
    // what it is.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return std::nullopt;
    std::optional<FilePart> part = readOpenFile(fd, offset, most);
    ::close(fd);
    return part;
}

#endif

} // namespace pondus
