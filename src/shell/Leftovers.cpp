#include "shell/Leftovers.h"

#include "base/Error.h"
#include "platform/FolderLock.h"

#include <filesystem>
#include <string>

namespace pondus {

namespace fs = std::filesystem;

namespace {

// Whether a running dry run holds the folder: one that has not yet taken its
// lock finds its folder gone once it has, and starts afresh.
bool heldByLiveRun(const fs::path& folder) {
    try {
        return !FolderLock::acquire(folder, 0);
    } catch (const Error&) {
        return true;
    }
}

} // namespace

void removeDryRunLeftovers() {
    std::error_code error;
    fs::path folder = fs::temp_directory_path(error);
    if (error)
        return;
    const fs::path::string_type prefix = fs::path(DryRunFolderPrefix).native();
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        std::error_code ignored;
        if (entry.path().filename().native().starts_with(prefix) && entry.is_directory(ignored) &&
            !entry.is_symlink(ignored) && !heldByLiveRun(entry.path()))
            fs::remove_all(entry.path(), ignored);
    }
}

} // namespace pondus
