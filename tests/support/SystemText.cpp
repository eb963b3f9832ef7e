/*
 * Gives the system's own text for two file errors. On Windows the text comes from FormatMessage
 * with its ending trimmed; elsewhere it comes from strerror.
 */
#include "support/SystemText.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <cstring>
#endif

namespace pondus::test {

#ifdef _WIN32

std::string windowsText(unsigned long code) {
    char text[512];
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, code, 0, text, sizeof text, nullptr);
    std::string message(text, length);
    // Drops trailing periods, CRs and LFs. When FormatMessage fails, length is 0, find_last_not_of
    // gives npos, and npos + 1 wraps to 0, so the result is "".
    return message.substr(0, message.find_last_not_of(".\r\n") + 1);
}

std::string missingFileText() {
    return windowsText(ERROR_FILE_NOT_FOUND);
}

std::string folderIsAFileText() {
    return windowsText(ERROR_PATH_NOT_FOUND);
}

#else

std::string missingFileText() {
    return std::strerror(ENOENT);
}

std::string folderIsAFileText() {
    return std::strerror(ENOTDIR);
}

#endif

} // namespace pondus::test
