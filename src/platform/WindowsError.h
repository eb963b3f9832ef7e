#pragma once

// Windows only: the error codes of the Windows calls as the rest of the core
// sees errors. Their texts are the system's own (what Windows says for the
// code, in its language); the common ones compare equal to the portable
// conditions that the POSIX branches give (std::errc::no_such_file_or_directory
// and so on), so that callers and tests compare one kind of error on both
// systems.
#ifdef _WIN32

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
        // The system's text ends with ".\r\n"; the callers add their own end.
        while (!message.empty() &&
               (message.back() == '\n' || message.back() == '\r' || message.back() == '.'))
            message.pop_back();
        // Some texts name the file as "%1"; the callers name it before the text.
        if (size_t insert = message.find("%1"); insert != std::string::npos)
            message.replace(insert, 2, "the file");
        return message.empty() ? "Windows error " + std::to_string(code) : message;
    }

    std::error_condition default_error_condition(int code) const noexcept override {
        switch (code) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
            return std::errc::no_such_file_or_directory;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_WRITE_PROTECT:
            return std::errc::permission_denied;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return std::errc::file_exists;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return std::errc::no_space_on_device;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY:
            return std::errc::not_enough_memory;
        case ERROR_BAD_EXE_FORMAT:
            return std::errc::executable_format_error;
        case ERROR_DIRECTORY:
            return std::errc::not_a_directory;
        case ERROR_INVALID_NAME:
        case ERROR_INVALID_PARAMETER:
            return std::errc::invalid_argument;
        default:
            return {code, *this};
        }
    }
};

} // namespace detail

inline std::error_code windowsError(DWORD code) {
    static const detail::WindowsCategory category;
    return {int(code), category};
}

inline std::error_code lastWindowsError() {
    return windowsError(GetLastError());
}

} // namespace pondus

#endif
