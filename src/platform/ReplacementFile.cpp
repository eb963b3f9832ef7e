#include "platform/ReplacementFile.h"

#include "platform/Platform.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <random>

#ifdef _WIN32
#include "platform/WindowsError.h"

#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace pondus {

namespace fs = std::filesystem;

namespace {

// Large enough that a scale file of many thousand lines takes few writes.
constexpr size_t BufferSize = 64 * 1024;

// As many links as the system itself follows before it gives up.
constexpr int MaxLinkDepth = 40;

// The file a chain of symbolic links ends at; a link's relative target counts
// from the link's own folder.
fs::path followLinks(fs::path path, std::error_code& error) {
    for (int depth = 0; depth < MaxLinkDepth; ++depth) {
        std::error_code ignored;
        if (!fs::is_symlink(fs::symlink_status(path, ignored)))
            return path;
        fs::path link = fs::read_symlink(path, error);
        if (error)
            return path;
        path = link.is_absolute() ? link : path.parent_path() / link;
    }
    error = std::make_error_code(std::errc::too_many_symbolic_link_levels);
    return path;
}

constexpr size_t RandomDigits = 16;
constexpr std::string_view TemporarySuffix = ".tmp";

// target's name followed by a random part and ".tmp", in target's folder.
fs::path temporaryNameFor(const fs::path& target) {
    static std::atomic<uint64_t> counter{0};
    std::random_device device;
    uint64_t random = (uint64_t(device()) << 32 | device()) ^ counter++;
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".%016llx.tmp", static_cast<unsigned long long>(random));
    fs::path temporary = target;
    temporary += suffix;
    return temporary;
}

// Refuses what could not be opened for writing either: a folder, or a file
// without write permission (read-only for everyone, root included, as a
// read-only file is on the shops' PCs).
std::error_code checkReplaceable(const fs::file_status& status) {
    if (!fs::exists(status))
        return {};
    if (fs::is_directory(status))
        return std::make_error_code(std::errc::is_a_directory);
    if ((status.permissions() & fs::perms::owner_write) == fs::perms::none)
        return std::make_error_code(std::errc::permission_denied);
    return {};
}

#ifdef _WIN32

std::error_code lastError() {
    return lastWindowsError();
}

HANDLE handleOf(long long handle) {
    return reinterpret_cast<HANDLE>(static_cast<intptr_t>(handle));
}

// The handle of a new file; NoHandle when the name is taken or creation fails.
long long createExclusive(const fs::path& path, std::error_code& error) {
    HANDLE file = CreateFileW(path.wstring().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error = lastError();
        return -1;
    }
    return static_cast<long long>(reinterpret_cast<intptr_t>(file));
}

bool nameTaken(const std::error_code& error) {
    return error == std::errc::file_exists;
}

std::error_code writeAll(long long handle, std::string_view bytes) {
    while (!bytes.empty()) {
        DWORD chunk = DWORD(std::min<size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        if (!WriteFile(handleOf(handle), bytes.data(), chunk, &written, nullptr))
            return lastError();
        bytes.remove_prefix(written);
    }
    return {};
}

std::error_code syncAndClose(long long handle) {
    std::error_code error;
    if (!FlushFileBuffers(handleOf(handle)))
        error = lastError();
    if (!CloseHandle(handleOf(handle)) && !error)
        error = lastError();
    return error;
}

void closeQuietly(long long handle) {
    CloseHandle(handleOf(handle));
}

void removeQuietly(const fs::path& path) {
    DeleteFileW(path.wstring().c_str());
}

// MOVEFILE_WRITE_THROUGH returns only when the switch is on disk. A target
// that another process has open for reading cannot be replaced until it is
// closed (the C library opens files without sharing their deletion), and the
// window reads the settings file every 100 ms: a reader holds a file for
// moments, so the switch is tried again for up to two seconds.
std::error_code moveOver(const fs::path& from, const fs::path& to) {
    for (int attempt = 0;; ++attempt) {
        if (MoveFileExW(from.wstring().c_str(), to.wstring().c_str(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return {};
        DWORD code = GetLastError();
        bool heldOpen = code == ERROR_ACCESS_DENIED || code == ERROR_SHARING_VIOLATION;
        if (!heldOpen || attempt == 200) {
            SetLastError(code);
            return lastError();
        }
        Sleep(10);
    }
}

#else

std::error_code lastError() {
    return {errno, std::generic_category()};
}

long long createExclusive(const fs::path& path, std::error_code& error) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        error = lastError();
    return fd;
}

bool nameTaken(const std::error_code& error) {
    return error == std::errc::file_exists;
}

std::error_code writeAll(long long handle, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t written = ::write(int(handle), bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return lastError();
        }
        bytes.remove_prefix(size_t(written));
    }
    return {};
}

std::error_code syncAndClose(long long handle) {
    std::error_code error;
    if (::fsync(int(handle)) != 0)
        error = lastError();
    if (::close(int(handle)) != 0 && !error)
        error = lastError();
    return error;
}

void closeQuietly(long long handle) {
    ::close(int(handle));
}

void removeQuietly(const fs::path& path) {
    ::unlink(path.c_str());
}

std::error_code moveOver(const fs::path& from, const fs::path& to) {
    if (std::rename(from.c_str(), to.c_str()) != 0)
        return lastError();
    syncFolder(to.parent_path());
    return {};
}

#endif

bool isTemporaryNameOf(const fs::path& name, const fs::path& target) {
    using Native = fs::path::string_type;
    const Native text = name.filename().native();
    const Native base = (target.filename() += ".").native();
    const Native suffix = fs::path(TemporarySuffix).native();
    if (text.size() != base.size() + RandomDigits + suffix.size() ||
        text.compare(0, base.size(), base) != 0 ||
        text.compare(text.size() - suffix.size(), suffix.size(), suffix) != 0)
        return false;
    auto digits = text.begin() + std::ptrdiff_t(base.size());
    return std::all_of(digits, digits + RandomDigits,
                       [](auto c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

} // namespace

std::error_code putInPlace(const fs::path& file, const fs::path& target) {
    return moveOver(file, target);
}

void ReplacementFile::removeLeftovers(const fs::path& target) {
    std::error_code error;
    fs::path end = followLinks(target, error);
    if (error)
        return;
    fs::path folder = end.parent_path().empty() ? fs::path(".") : end.parent_path();
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        std::error_code ignored;
        if (isTemporaryNameOf(entry.path(), end) && !entry.is_directory(ignored))
            fs::remove(entry.path(), ignored);
    }
}

ReplacementFile::ReplacementFile(const fs::path& target) {
    m_target = followLinks(target, m_error);
    if (m_error)
        return;
    std::error_code ignored;
    fs::file_status status = fs::status(m_target, ignored);
    m_error = checkReplaceable(status);
    if (m_error)
        return;
    // A random name is taken only by a rare accident; a few attempts suffice.
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path temporary = temporaryNameFor(m_target);
        m_error.clear();
        m_handle = createExclusive(temporary, m_error);
        if (isOpen()) {
            m_temporary = temporary;
            break;
        }
        if (!nameTaken(m_error))
            return;
    }
    if (isOpen() && fs::exists(status)) {
        fs::permissions(m_temporary, status.permissions(), m_error);
        if (m_error)
            discard();
    }
}

ReplacementFile::~ReplacementFile() {
    discard();
}

bool ReplacementFile::write(std::string_view bytes) {
    if (!isOpen())
        return failNotOpen();
    // A block as large as the buffer goes straight to the file.
    if (m_buffer.empty() && bytes.size() >= BufferSize) {
        std::error_code error = writeAll(m_handle, bytes);
        return !error || fail(error);
    }
    m_buffer.append(bytes);
    return m_buffer.size() < BufferSize || flushBuffer();
}

bool ReplacementFile::flushBuffer() {
    std::error_code error = writeAll(m_handle, m_buffer);
    m_buffer.clear();
    return !error || fail(error);
}

bool ReplacementFile::finishWriting() {
    if (!isOpen())
        return failNotOpen();
    if (!flushBuffer())
        return false;
    long long handle = m_handle;
    m_handle = NoHandle;
    std::error_code error = syncAndClose(handle);
    if (error)
        return fail(error);
    m_written = true;
    return true;
}

bool ReplacementFile::switchIn() {
    if (!m_written)
        return failNotOpen();
    std::error_code error = moveOver(m_temporary, m_target);
    if (error)
        return fail(error);
    m_temporary.clear();
    m_written = false;
    return true;
}

bool ReplacementFile::fail(std::error_code error) {
    m_error = error;
    return false;
}

// Keeps the reason the file could not be created, if that was the failure.
bool ReplacementFile::failNotOpen() {
    return fail(m_error ? m_error : std::make_error_code(std::errc::bad_file_descriptor));
}

void ReplacementFile::discard() {
    if (isOpen())
        closeQuietly(m_handle);
    m_handle = NoHandle;
    if (!m_temporary.empty())
        removeQuietly(m_temporary);
    m_temporary.clear();
    m_written = false;
}

} // namespace pondus
