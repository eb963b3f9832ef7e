#include "platform/FileLock.h"

#ifdef _WIN32
#include <cstdint>
#include <cwctype>
#include <string>
#include <windows.h>
#else
#include "base/Error.h"
#include "platform/Paths.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace pondus {

namespace fs = std::filesystem;

#ifdef _WIN32

namespace {

// A mutex name may not hold backslashes and is limited in length, so the
// full name, letter case folded as the file system folds it, is hashed.
std::string mutexName(const fs::path& file) {
    std::error_code error;
    std::wstring full = fs::absolute(file, error).lexically_normal().wstring();
    std::uint64_t hash = 14695981039346656037ull; // FNV-1a
    for (wchar_t c : full) {
        hash ^= std::uint64_t(std::towlower(c));
        hash *= 1099511628211ull;
    }
    char digits[17];
    for (int i = 15; i >= 0; --i, hash >>= 4)
        digits[i] = "0123456789abcdef"[hash & 15];
    digits[16] = '\0';
    // Global, so that a scheduled run in another session waits as well.
    return std::string("Global\\pondus-settings-") + digits;
}

} // namespace

std::unique_ptr<FileLock> FileLock::acquire(const fs::path& file) {
    std::string name = mutexName(file);
    HANDLE mutex = CreateMutexA(nullptr, FALSE, name.c_str());
    // A mutex created by another user may grant us no more than waiting on it.
    if (mutex == nullptr && GetLastError() == ERROR_ACCESS_DENIED)
        mutex = OpenMutexA(SYNCHRONIZE, FALSE, name.c_str());
    if (mutex == nullptr)
        return nullptr;
    // An abandoned mutex is ours all the same: the file it guards is only ever
    // replaced whole, so a holder that died left nothing half done.
    DWORD waited = WaitForSingleObject(mutex, INFINITE);
    if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
        CloseHandle(mutex);
        return nullptr;
    }
    return std::unique_ptr<FileLock>(new FileLock(reinterpret_cast<long long>(mutex)));
}

FileLock::~FileLock() {
    HANDLE mutex = reinterpret_cast<HANDLE>(m_handle);
    ReleaseMutex(mutex);
    CloseHandle(mutex);
}

#else

int openLockFile(const fs::path& path) {
    constexpr int Flags = O_NOFOLLOW | O_CLOEXEC;
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | Flags, 0666);
    // One left by another user may not be writable for us; a lock needs no
    // more than reading.
    if (fd < 0 && errno == EACCES)
        fd = ::open(path.c_str(), O_RDONLY | Flags);
    if (fd < 0 && errno == ELOOP) {
        std::error_code unknown;
        if (fs::is_symlink(fs::symlink_status(path, unknown)))
            throw Error("The lock file " + nameText(path) + " is a symbolic link");
        errno = ELOOP;
    }
    return fd;
}

std::unique_ptr<FileLock> FileLock::acquire(const fs::path& file) {
    fs::path lockFile = file;
    lockFile += ".lock";
    // The lock file stays behind: removing it would let a waiter lock a file
    // that no longer has the name the next process opens.
    int fd = openLockFile(lockFile);
    if (fd < 0)
        return nullptr;
    int locked;
    do
        locked = ::flock(fd, LOCK_EX);
    while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<FileLock>(new FileLock(fd));
}

FileLock::~FileLock() {
    ::close(int(m_handle));
}

#endif

} // namespace pondus
