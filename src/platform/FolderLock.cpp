#include "platform/FolderLock.h"

#include "base/DateTime.h"
#include "base/Error.h"
#include "platform/Paths.h"
#include "platform/Platform.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#ifdef _WIN32
#include "platform/WindowsError.h"

#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace pondus {

namespace fs = std::filesystem;

namespace {

// How often a bounded wait tries the lock again.
constexpr auto RetryInterval = std::chrono::milliseconds(20);
// More than any holder text; what a reader takes of the file.
constexpr size_t HolderTextLimit = 512;

std::string holderText() {
    return "process " + std::to_string(currentProcessId()) + " (" + programFileName() + ") since " +
           isoDateTime(currentDateTime());
}

#ifdef _WIN32

HANDLE handleOf(long long handle) {
    return reinterpret_cast<HANDLE>(static_cast<intptr_t>(handle));
}

// Opened as the link itself when the name is one, which is then refused.
HANDLE openWithoutFollowing(const fs::path& file, DWORD access, DWORD disposition) {
    return CreateFileW(file.wstring().c_str(), access,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, disposition,
                       FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

bool isLink(HANDLE file) {
    BY_HANDLE_FILE_INFORMATION info;
    return GetFileInformationByHandle(file, &info) &&
           (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

long long openHandle(const fs::path& file) {
    HANDLE handle = openWithoutFollowing(file, GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS);
    // One left by another user may not be writable for us; a lock needs no more
    // than reading.
    if (handle == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED)
        handle = openWithoutFollowing(file, GENERIC_READ, OPEN_EXISTING);
    if (handle == INVALID_HANDLE_VALUE)
        throw Error("Cannot open the lock file " + nameText(file) + ": " +
                    lastWindowsError().message());
    if (isLink(handle)) {
        CloseHandle(handle);
        throw Error("The lock file " + nameText(file) + " is a symbolic link");
    }
    return static_cast<long long>(reinterpret_cast<intptr_t>(handle));
}

// The locked byte lies past any holder text, which readers must still read.
// False when another holds the lock (without waiting) or it failed (error set).
bool lockHandle(long long handle, bool wait, std::error_code& error) {
    OVERLAPPED where{};
    where.OffsetHigh = 1;
    DWORD flags = LOCKFILE_EXCLUSIVE_LOCK | (wait ? 0 : LOCKFILE_FAIL_IMMEDIATELY);
    if (LockFileEx(handleOf(handle), flags, 0, 1, 0, &where))
        return true;
    if (wait || GetLastError() != ERROR_LOCK_VIOLATION)
        error = lastWindowsError();
    return false;
}

void writeHolder(long long handle, const std::string& text) {
    HANDLE file = handleOf(handle);
    DWORD written = 0;
    if (SetFilePointer(file, 0, nullptr, FILE_BEGIN) == 0 && SetEndOfFile(file))
        WriteFile(file, text.data(), DWORD(text.size()), &written, nullptr);
}

void closeHandle(long long handle) {
    CloseHandle(handleOf(handle));
}

std::string readHolder(const fs::path& file) {
    HANDLE handle = openWithoutFollowing(file, GENERIC_READ, OPEN_EXISTING);
    if (handle == INVALID_HANDLE_VALUE)
        return "";
    std::string text(HolderTextLimit, '\0');
    DWORD got = 0;
    if (isLink(handle) || !ReadFile(handle, text.data(), DWORD(text.size()), &got, nullptr))
        got = 0;
    CloseHandle(handle);
    text.resize(got);
    return text;
}

#else

long long openHandle(const fs::path& file) {
    int fd = openLockFile(file);
    if (fd < 0)
        throw Error("Cannot open the lock file " + nameText(file) + ": " +
                    std::generic_category().message(errno));
    return fd;
}

bool lockHandle(long long handle, bool wait, std::error_code& error) {
    int locked;
    do
        locked = ::flock(int(handle), LOCK_EX | (wait ? 0 : LOCK_NB));
    while (locked != 0 && errno == EINTR);
    if (locked == 0)
        return true;
    if (wait || errno != EWOULDBLOCK)
        error = {errno, std::generic_category()};
    return false;
}

void writeHolder(long long handle, const std::string& text) {
    // A lock file of another user may be open for reading only: it keeps the
    // text of its last writer.
    if (::ftruncate(int(handle), 0) != 0)
        return;
    ssize_t written = ::pwrite(int(handle), text.data(), text.size(), 0);
    (void)written;
}

void closeHandle(long long handle) {
    ::close(int(handle));
}

std::string readHolder(const fs::path& file) {
    int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return "";
    std::string text(HolderTextLimit, '\0');
    ssize_t got = ::pread(fd, text.data(), text.size(), 0);
    ::close(fd);
    text.resize(got > 0 ? size_t(got) : 0);
    return text;
}

#endif

// Waits for the lock at most waitSeconds, or as long as it takes; false when
// it is still held then or failed (error set).
bool lockWithin(long long handle, std::optional<double> waitSeconds, std::error_code& error) {
    if (!waitSeconds)
        return lockHandle(handle, true, error);
    auto deadline = std::chrono::steady_clock::now() +
                    std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                        std::chrono::duration<double>(*waitSeconds));
    while (!lockHandle(handle, false, error)) {
        if (error || std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(RetryInterval);
    }
    return true;
}

// The locks this thread holds, with how many of its FolderLocks hold each.
struct HeldLock {
    fs::path file;
    long long handle;
    int holders;
};
thread_local std::vector<HeldLock> heldLocks;

HeldLock* heldByThisThread(const fs::path& file) {
    auto held = std::find_if(heldLocks.begin(), heldLocks.end(),
                             [&](const HeldLock& lock) { return lock.file == file; });
    return held == heldLocks.end() ? nullptr : &*held;
}

// One name for every spelling of the folder, so that a thread finds its own lock.
fs::path lockFileOf(const fs::path& folder) {
    std::error_code error;
    fs::path full = fs::weakly_canonical(fs::absolute(folder, error), error);
    return (error ? folder : full) / FolderLock::FileName;
}

} // namespace

std::unique_ptr<FolderLock> FolderLock::acquire(const fs::path& folder,
                                                std::optional<double> waitSeconds) {
    fs::path file = lockFileOf(folder);
    if (HeldLock* held = heldByThisThread(file)) {
        ++held->holders;
        return std::unique_ptr<FolderLock>(new FolderLock(file));
    }
    // The lock file stays behind: removing it would let a waiter lock a file
    // that no longer has the name the next process opens.
    long long handle = openHandle(file);
    std::error_code error;
    if (!lockWithin(handle, waitSeconds, error)) {
        closeHandle(handle);
        if (error)
            throw Error("Cannot lock the lock file " + nameText(file) + ": " + error.message());
        return nullptr;
    }
    writeHolder(handle, holderText());
    heldLocks.push_back({file, handle, 1});
    return std::unique_ptr<FolderLock>(new FolderLock(file));
}

std::string FolderLock::holderOf(const fs::path& folder) {
    return readHolder(lockFileOf(folder));
}

FolderLock::~FolderLock() {
    HeldLock* held = heldByThisThread(m_file);
    if (!held || --held->holders > 0)
        return;
    closeHandle(held->handle);
    heldLocks.erase(heldLocks.begin() + (held - heldLocks.data()));
}

#ifndef _WIN32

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

#endif

} // namespace pondus
