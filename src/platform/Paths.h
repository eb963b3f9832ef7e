#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace pondus {

// Turns a name from the settings, a default or a file field ("Scale\Cas\CasLink.exe",
// "/srv/pos\Log\Temp\SendPlu.txt") into a path on this machine. A backslash
// separates folders; a relative name is taken from the current folder. On a file
// system where letter case matters, each part matches an existing entry without
// regard to case; a part that does not exist yet is kept as spelled.
std::filesystem::path resolveName(std::string_view name);

// The text of a path as the core holds names: bytes in the system's code page
// on Windows (what the ANSI calls take), the path's own bytes elsewhere.
std::string nameText(const std::filesystem::path& path);

// The path of a name taken as it stands, the way back from nameText: unlike
// resolveName, on a file system where it matters no backslash separates and no
// letter case is matched. For names from the system and the command line.
std::filesystem::path pathOfName(std::string_view name);

// A file name as SQLite's open functions take it: UTF-8 on Windows (SQLite
// widens it for the wide file calls itself), the path's own bytes elsewhere.
std::string sqliteFileName(const std::filesystem::path& path);

// Opens the file that resolveName gives for name, as std::fopen does; null
// when that fails, with errno set.
std::FILE* openFile(std::string_view name, const char* mode);
// The same for a path.
std::FILE* openPath(const std::filesystem::path& path, const char* mode);
// Why the last of those opens, or a read of the file it opened, failed, in
// the system's words: Windows' own text on Windows, the C library's elsewhere.
std::string lastFileError();

// The app folder joined to a relative name with "\", as the program forms the
// names of its own files (app folder C:\Pos and "Log\Temp" give C:\Pos\Log\Temp).
std::string joinName(std::string_view folder, std::string_view name);

// Creates the folder with all missing parents; false when that fails.
bool createFolders(std::string_view name);

bool fileExists(std::string_view name);
bool folderExists(std::string_view name);

} // namespace pondus
