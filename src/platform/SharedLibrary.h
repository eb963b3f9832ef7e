#pragma once

#include <string>

namespace pondus {

// A shared library loaded at run time and kept until the process ends: the
// program starts without it and fails only when it is first needed.
class SharedLibrary {
public:
    // Nothing loaded (loaded() is false) when the library cannot be found or
    // loaded. On Windows the program's folder is searched before the system's
    // search path.
    explicit SharedLibrary(const std::string& name);

    bool loaded() const { return m_handle != nullptr; }
    // The address of the exported symbol; null when the library lacks it.
    void* symbol(const char* name) const;

private:
    void* m_handle;
};

} // namespace pondus
