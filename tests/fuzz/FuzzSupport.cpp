/*
 * Gives the fuzz targets one scratch folder per process, whole-file writes that replace earlier
 * contents, and a splitter of the input at zero bytes.
 */
#include "FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <unistd.h>

namespace pondus::fuzz {

const std::filesystem::path& scratchFolder() {
    static const std::filesystem::path folder = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "pondus-fuzz-XXXXXX").string();
        // mkdtemp replaces the X's in the buffer itself; with no folder no target can run, so the
        // process stops.
        if (!mkdtemp(pattern.data()))
            std::abort();
        return std::filesystem::path(pattern);
    }();
    return folder;
}

void writeWholeFile(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

std::string_view takePart(std::string_view& input) {
    size_t end = input.find('\0');
    std::string_view part = input.substr(0, end);
    // Skips the zero byte as well; with none left, the whole rest is taken and the input ends
    // empty.
    input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
    return part;
}

} // namespace pondus::fuzz
