#include "platform/Paths.h"

#include "base/Text.h"

#include <cerrno>
#include <cstring>
#include <system_error>

#ifdef _WIN32
#include "platform/WindowsError.h"

#include <windows.h>
#endif

namespace pondus {

namespace fs = std::filesystem;

namespace {

#ifdef _WIN32
// The standard library's narrow names are neither the system's code page nor
// symmetric: a std::string becomes a path byte by byte (0x80 is U+0080, not
// the euro sign) and path::string() gives UTF-8. The core's names are bytes in
// the system's code page, so they are converted here, never by the library.
std::wstring wideName(std::string_view name) {
    int length = MultiByteToWideChar(CP_ACP, 0, name.data(), int(name.size()), nullptr, 0);
    std::wstring wide(size_t(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, name.data(), int(name.size()), wide.data(), length);
    return wide;
}

std::string narrowName(const std::wstring& wide, unsigned codePage) {
    int length = WideCharToMultiByte(codePage, 0, wide.data(), int(wide.size()), nullptr, 0,
                                     nullptr, nullptr);
    std::string text(size_t(length), '\0');
    WideCharToMultiByte(codePage, 0, wide.data(), int(wide.size()), text.data(), length, nullptr,
                        nullptr);
    return text;
}
#else
// The entry of folder whose name equals part without regard to case; part
// itself when the folder has it exactly or has no such entry.
std::string matchEntry(const fs::path& folder, const std::string& part) {
    std::error_code error;
    if (part == "." || part == ".." || fs::exists(folder / part, error))
        return part;
    for (fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, error), end;
         !error && it != end; it.increment(error)) {
        std::string entry = it->path().filename().string();
        if (equalsNoCase(entry, part))
            return entry;
    }
    return part;
}
#endif

} // namespace

fs::path resolveName(std::string_view name) {
#ifdef _WIN32
    // Windows itself takes "\\" as a separator and ignores letter case.
    return pathOfName(name);
#else
    std::string text(name);
    for (char& c : text)
        if (c == '\\')
            c = '/';
    fs::path result = startsWith(text, "/") ? fs::path("/") : fs::path();
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('/', start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            result /= matchEntry(result, text.substr(start, end - start));
        start = end + 1;
    }
    return result;
#endif
}

#ifdef _WIN32

std::string nameText(const fs::path& path) {
    return narrowName(path.native(), CP_ACP);
}

fs::path pathOfName(std::string_view name) {
    return fs::path(wideName(name));
}

std::string sqliteFileName(const fs::path& path) {
    return narrowName(path.native(), CP_UTF8);
}

std::FILE* openPath(const fs::path& path, const char* mode) {
    // The C library keeps the Windows code of a failed call in _doserrno;
    // a failure of its own (a bad mode) leaves it 0.
    _doserrno = 0;
    return _wfopen(path.c_str(), wideName(mode).c_str());
}

std::string lastFileError() {
    if (_doserrno == 0)
        return std::strerror(errno);
    return windowsError(DWORD(_doserrno)).message();
}

#else

std::string nameText(const fs::path& path) {
    return path.string();
}

fs::path pathOfName(std::string_view name) {
    return fs::path(std::string(name));
}

std::string sqliteFileName(const fs::path& path) {
    return path.string();
}

std::FILE* openPath(const fs::path& path, const char* mode) {
    return std::fopen(path.c_str(), mode);
}

std::string lastFileError() {
    return std::strerror(errno);
}

#endif

std::FILE* openFile(std::string_view name, const char* mode) {
    return openPath(resolveName(name), mode);
}

std::string joinName(std::string_view folder, std::string_view name) {
    return std::string(folder) + "\\" + std::string(name);
}

bool createFolders(std::string_view name) {
    std::error_code error;
    fs::path path = resolveName(name);
    fs::create_directories(path, error);
    return fs::is_directory(path, error);
}

bool fileExists(std::string_view name) {
    std::error_code error;
    return fs::is_regular_file(resolveName(name), error);
}

bool folderExists(std::string_view name) {
    std::error_code error;
    return fs::is_directory(resolveName(name), error);
}

} // namespace pondus
