#pragma once

#include <string>

// The system's own words for an error, as the program's messages quote them.
namespace pondus::test {

// What the system says of a missing file: Windows' text for
// ERROR_FILE_NOT_FOUND on Windows, the C library's for ENOENT elsewhere.
std::string missingFileText();

// What the system says of a file that cannot be created because a file
// stands where its folder should be: Windows reports the folder as missing
// (ERROR_PATH_NOT_FOUND), POSIX systems ENOTDIR.
std::string folderIsAFileText();

#ifdef _WIN32
// Windows' text for the error code, as FormatMessage gives it, without the
// ".\r\n" it ends with.
std::string windowsText(unsigned long code);
#endif

} // namespace pondus::test
