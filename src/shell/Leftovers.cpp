#include "shell/Leftovers.h"

#include <filesystem>
#include <string>

namespace pondus {

namespace fs = std::filesystem;

void removeDryRunLeftovers() {
    std::error_code error;
    fs::path folder = fs::temp_directory_path(error);
    if (error)
        return;
    const fs::path::string_type prefix = fs::path(DryRunFolderPrefix).native();
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        std::error_code ignored;
        if (entry.path().filename().native().starts_with(prefix) && entry.is_directory(ignored) &&
            !entry.is_symlink(ignored))
            fs::remove_all(entry.path(), ignored);
    }
}

} // namespace pondus
