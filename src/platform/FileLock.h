#pragma once

#include <filesystem>
#include <memory>

namespace pondus {

// Serialises the read-modify-write of one file between processes: an advisory
// lock on a lock file beside it on POSIX, a named mutex derived from its full
// name on Windows. The file itself cannot carry the lock, as every store puts a
// new file in its place. The kernel releases the lock however its holder ends.
class FileLock {
public:
    // Waits while another process holds the lock of that file; nothing when
    // the lock cannot be had at all (no lock file can be created, for one).
    // A symbolic link at the lock file's name throws an Error that names it.
    static std::unique_ptr<FileLock> acquire(const std::filesystem::path& file);
    ~FileLock();

    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    explicit FileLock(long long handle) : m_handle(handle) {}
    long long m_handle;
};

#ifndef _WIN32
// Opens the lock file at path for an advisory lock, creating it when missing.
// Never through a symbolic link: one placed at that name, in a folder that
// others can write to above all, would have us create or lock the file it
// points to; it throws an Error that names the lock file. -1, with errno set,
// when the file cannot be opened otherwise.
int openLockFile(const std::filesystem::path& path);
#endif

} // namespace pondus
