#pragma once

#include <optional>
#include <string>
#include <vector>

namespace pondus {

// Why one try of a shared library failed.
struct LoadFailure {
    // The file that was tried; on the search path the one the system finds
    // there, empty when it finds none.
    std::string file;
    // The system's words.
    std::string reason;
    // 32 or 64 when the file is a Windows library for programs of that width
    // (a 32-bit library fails to load into a 64-bit program); 0 otherwise.
    int libraryBits = 0;
};

// A shared library loaded at run time and kept until the process ends: the
// program starts without it and fails only when it is first needed.
class SharedLibrary {
public:
    // Tries the library in each of the folders in turn, then by its name alone,
    // which the system looks for on its search path. Nothing loaded (loaded()
    // is false) when every try fails.
    SharedLibrary(const std::string& name, const std::vector<std::string>& folders);

    bool loaded() const { return m_handle != nullptr; }
    // The address of the exported symbol; null when the library lacks it.
    void* symbol(const char* name) const;
    // The file that was loaded, as the system names it; empty when none was.
    std::string file() const;
    // Why each try before the one that loaded failed, in the order of the
    // tries: one for each folder, then one for the search path.
    const std::vector<LoadFailure>& failures() const { return m_failures; }

private:
    void* m_handle = nullptr;
    std::vector<LoadFailure> m_failures;
};

// The text of a value under HKEY_LOCAL_MACHINE in the registry view of this
// program's width (64-bit programs see what 64-bit installers wrote), where
// installers record the folders of the libraries they install. Nothing when
// the key or the value is missing, and elsewhere than on Windows.
std::optional<std::string> machineRegistryText(const std::string& key, const std::string& value);

} // namespace pondus
