#include "support/TempFolder.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace pondus::test {

namespace fs = std::filesystem;

#ifdef _WIN32
// Windows has no mkdtemp: a random name, taken only when the folder is new.
TempFolder::TempFolder() {
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path folder = fs::temp_directory_path() / ("pondus-test-" + std::to_string(random()));
        std::error_code error;
        if (fs::create_directory(folder, error)) {
            m_path = folder;
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder");
}
#else
TempFolder::TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "pondus-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder");
    m_path = pattern;
}
#endif

namespace {

bool isInside(const fs::path& path, const fs::path& folder) {
    std::error_code error;
    for (fs::path at = path; !at.empty(); at = at.parent_path()) {
        if (fs::equivalent(at, folder, error))
            return true;
        if (at == at.parent_path())
            break;
    }
    return false;
}

} // namespace

TempFolder::~TempFolder() {
    std::error_code error;
    // The programs under test make their app folder the current folder. A test
    // program that runs all its cases in one process must not leave the next
    // case in a folder removed here (on Windows, the folder would not go).
    if (fs::path current = fs::current_path(error); !error && isInside(current, m_path))
        fs::current_path(fs::temp_directory_path(), error);
    fs::permissions(m_path, fs::perms::owner_all, fs::perm_options::add, error);
    fs::remove_all(m_path, error);
}

fs::path TempFolder::write(std::string_view relative, std::string_view bytes) const {
    fs::path file = m_path / fs::path(std::string(relative));
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    return file;
}

std::string TempFolder::read(std::string_view relative) const {
    return readFile(m_path / fs::path(std::string(relative)));
}

std::vector<std::string> TempFolder::entries(std::string_view relative) const {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry :
         fs::directory_iterator(m_path / fs::path(std::string(relative))))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

} // namespace pondus::test
