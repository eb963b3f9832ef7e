#include "platform/SharedLibrary.h"

#ifdef _WIN32
#include "platform/WindowsError.h"

#include <fstream>
#include <windows.h>
#else
#include <dlfcn.h>
#include <link.h>
#endif

namespace pondus {

#ifdef _WIN32

namespace {

// The width of the Windows library in file, from its PE header: 32 or 64; 0
// when the file is none.
int libraryBits(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    IMAGE_DOS_HEADER dos{};
    if (!in.read(reinterpret_cast<char*>(&dos), sizeof dos) || dos.e_magic != IMAGE_DOS_SIGNATURE)
        return 0;
    DWORD signature = 0;
    IMAGE_FILE_HEADER header{};
    WORD magic = 0;
    in.seekg(dos.e_lfanew);
    in.read(reinterpret_cast<char*>(&signature), sizeof signature);
    in.read(reinterpret_cast<char*>(&header), sizeof header);
    in.read(reinterpret_cast<char*>(&magic), sizeof magic);
    if (!in || signature != IMAGE_NT_SIGNATURE)
        return 0;
    switch (magic) {
    case IMAGE_NT_OPTIONAL_HDR32_MAGIC:
        return 32;
    case IMAGE_NT_OPTIONAL_HDR64_MAGIC:
        return 64;
    default:
        return 0;
    }
}

// Why file cannot be loaded, error being the system's code: a missing file
// is told apart from a file that is there but fails to load (the wrong
// width, or a library it needs missing).
LoadFailure failureAt(const std::string& file, DWORD error) {
    if (GetFileAttributesA(file.c_str()) == INVALID_FILE_ATTRIBUTES)
        return {file, windowsError(ERROR_FILE_NOT_FOUND).message()};
    return {file, windowsError(error).message(), libraryBits(file)};
}

// The file that the system finds for name on its search path; empty when
// none.
std::string foundOnSearchPath(const std::string& name) {
    char buffer[MAX_PATH];
    DWORD length = SearchPathA(nullptr, name.c_str(), nullptr, MAX_PATH, buffer, nullptr);
    return length > 0 && length < MAX_PATH ? std::string(buffer, length) : std::string();
}

} // namespace

SharedLibrary::SharedLibrary(const std::string& name, const std::vector<std::string>& folders) {
    for (const std::string& folder : folders) {
        std::string path = folder + "\\" + name;
        // The libraries it needs are then looked for in its folder first.
        m_handle = LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
        if (m_handle)
            return;
        m_failures.push_back(failureAt(path, GetLastError()));
    }
    m_handle = LoadLibraryA(name.c_str());
    if (!m_handle) {
        DWORD error = GetLastError();
        std::string file = foundOnSearchPath(name);
        m_failures.push_back({file, windowsError(error).message(), libraryBits(file)});
    }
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
        m_failures.push_back({folder + "/" + name, lastDlError()});
    }
    m_handle = ::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle)
        m_failures.push_back({{}, lastDlError()});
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
