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
    static std::unique_ptr<FileLock> acquire(const std::filesystem::path& file);
    ~FileLock();

    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    explicit FileLock(long long handle) : m_handle(handle) {}
    long long m_handle;
};

} // namespace pondus
