#include "platform/SharedLibrary.h"

#ifdef _WIN32
#include "platform/WindowsError.h"

#include <windows.h>
#else
#include <dlfcn.h>
#include <link.h>
#endif

namespace pondus {

#ifdef _WIN32

namespace {

// Why the library at path cannot be loaded: a missing file is told apart
// from a file that is there but fails to load (the wrong width, or a library
// it needs missing).
std::string failureAt(const std::string& path) {
    DWORD error = GetLastError();
    if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES)
        return windowsError(ERROR_FILE_NOT_FOUND).message();
    return windowsError(error).message();
}

} // namespace

SharedLibrary::SharedLibrary(const std::string& name, const std::vector<std::string>& folders) {
    for (const std::string& folder : folders) {
        std::string path = folder + "\\" + name;
        // The libraries it needs are then looked for in its folder first.
        m_handle = LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
        if (m_handle)
            return;
        m_failures.push_back(failureAt(path));
    }
    m_handle = LoadLibraryA(name.c_str());
    if (!m_handle)
        m_failures.push_back(lastWindowsError().message());
}

void* SharedLibrary::symbol(const char* name) const {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(m_handle), name));
}

std::string SharedLibrary::file() const {
    if (!m_handle)
        return {};
    char buffer[MAX_PATH];
    DWORD length = GetModuleFileNameA(static_cast<HMODULE>(m_handle), buffer, MAX_PATH);
    return std::string(buffer, length);
}

std::optional<std::string> machineRegistryText(const std::string& key, const std::string& value) {
    constexpr REGSAM view = sizeof(void*) == 8 ? KEY_WOW64_64KEY : KEY_WOW64_32KEY;
    HKEY handle;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_QUERY_VALUE | view, &handle) !=
        ERROR_SUCCESS)
        return std::nullopt;
    std::optional<std::string> text;
    DWORD size = 0;
    // RRF_RT_REG_SZ takes REG_EXPAND_SZ too, expanded, and ends the text with a NUL.
    if (RegGetValueA(handle, nullptr, value.c_str(), RRF_RT_REG_SZ, nullptr, nullptr, &size) ==
        ERROR_SUCCESS) {
        std::string buffer(size, '\0');
        if (RegGetValueA(handle, nullptr, value.c_str(), RRF_RT_REG_SZ, nullptr, buffer.data(),
                         &size) == ERROR_SUCCESS)
            text = buffer.substr(0, buffer.find('\0'));
    }
    RegCloseKey(handle);
    return text;
}

#else

namespace {

std::string lastDlError() {
    const char* text = ::dlerror();
    return text ? text : "unknown error";
}

} // namespace

SharedLibrary::SharedLibrary(const std::string& name, const std::vector<std::string>& folders) {
    for (const std::string& folder : folders) {
        m_handle = ::dlopen((folder + "/" + name).c_str(), RTLD_NOW | RTLD_LOCAL);
        if (m_handle)
            return;
        m_failures.push_back(lastDlError());
    }
    m_handle = ::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle)
        m_failures.push_back(lastDlError());
}

void* SharedLibrary::symbol(const char* name) const {
    return ::dlsym(m_handle, name);
}

std::string SharedLibrary::file() const {
    link_map* map = nullptr;
    if (!m_handle || ::dlinfo(m_handle, RTLD_DI_LINKMAP, &map) != 0 || !map)
        return {};
    return map->l_name;
}

std::optional<std::string> machineRegistryText(const std::string&, const std::string&) {
    return std::nullopt;
}

#endif

} // namespace pondus
