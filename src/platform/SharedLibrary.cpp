#include "platform/SharedLibrary.h"

#include "platform/Platform.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace pondus {

#ifdef _WIN32

namespace {

HMODULE loadLibrary(const std::string& name) {
    std::string besideProgram = programFolder() + "\\" + name;
    HMODULE module = LoadLibraryExA(besideProgram.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    return module ? module : LoadLibraryA(name.c_str());
}

} // namespace

SharedLibrary::SharedLibrary(const std::string& name) : m_handle(loadLibrary(name)) {}

void* SharedLibrary::symbol(const char* name) const {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(m_handle), name));
}

#else

SharedLibrary::SharedLibrary(const std::string& name)
    : m_handle(::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL)) {}

void* SharedLibrary::symbol(const char* name) const {
    return ::dlsym(m_handle, name);
}

#endif

} // namespace pondus
