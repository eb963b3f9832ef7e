#pragma once

// Windows only: the error codes of the Windows calls as the rest of the core
// sees errors. The common ones become the portable conditions (and messages)
// that the POSIX branches give, so that callers and tests compare and show one
// kind of error on both systems; the others keep their Windows code and text.
#ifdef _WIN32

#include <cerrno>
#include <string>
#include <system_error>
#include <windows.h>

namespace pondus {

namespace detail {

class WindowsCategory : public std::error_category {
public:
    const char* name() const noexcept override { return "windows"; }
    std::string message(int code) const override {
        char* text = nullptr;
        DWORD length =
            FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                               FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, DWORD(code), 0, reinterpret_cast<char*>(&text), 0, nullptr);
        std::string message = length ? std::string(text, length) : std::string();
        LocalFree(text);
        // The system's text ends with ".\r\n"; the POSIX messages end bare.
        while (!message.empty() &&
               (message.back() == '\n' || message.back() == '\r' || message.back() == '.'))
            message.pop_back();
        return message.empty() ? "Windows error " + std::to_string(code) : message;
    }
};

} // namespace detail

inline std::error_code windowsError(DWORD code) {
    switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
        return {ENOENT, std::generic_category()};
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
        return {EACCES, std::generic_category()};
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return {EEXIST, std::generic_category()};
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return {ENOSPC, std::generic_category()};
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return {ENOMEM, std::generic_category()};
    case ERROR_BAD_EXE_FORMAT:
        return {ENOEXEC, std::generic_category()};
    case ERROR_DIRECTORY:
        return {ENOTDIR, std::generic_category()};
    case ERROR_INVALID_NAME:
    case ERROR_INVALID_PARAMETER:
        return {EINVAL, std::generic_category()};
    default: {
        static const detail::WindowsCategory category;
        return {int(code), category};
    }
    }
}

inline std::error_code lastWindowsError() {
    return windowsError(GetLastError());
}

} // namespace pondus

#endif
