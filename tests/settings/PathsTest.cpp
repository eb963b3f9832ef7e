/*
 * Tests the path helpers on names written with backslashes. Opening a file and creating folders
 * match each part to an existing folder without regard to letter case, and create any new part as
 * spelled. Folder creation fails where a part is a regular file.
 */
#include "platform/Paths.h"

#include "support/TempFolder.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <iterator>

using namespace pondus;
using pondus::test::TempFolder;

// The number of entries in the folder.
long entries(const std::filesystem::path& folder) {
    // Walks a directory iterator up to its default-constructed end. Subfolders count as one entry
    // each and are not descended into.
    return std::distance(std::filesystem::directory_iterator(folder), {});
}

TEST(Paths, BackslashNamesMatchExistingFoldersWithoutRegardToCase) {
    TempFolder folder;
    std::filesystem::create_directories(folder.path() / "Scale" / "CAS");
    std::string base = folder.str();
    std::FILE* file = openFile(base + "\\scale\\Cas\\Plu-Down2-CL5000J.txt", "wb");
    ASSERT_TRUE(file);
    std::fclose(file);
    EXPECT_TRUE(std::filesystem::is_regular_file(folder.path() / "Scale" / "CAS" /
                                                 "Plu-Down2-CL5000J.txt"));
    // One entry means the open reused "Scale" rather than making a second "scale" beside it.
    EXPECT_EQ(entries(folder.path()), 1);
#ifndef _WIN32
    // Windows matches letter case itself; elsewhere the name is resolved part by part.
    EXPECT_EQ(resolveName(base + "\\Scale\\Cas\\Plu-Down2-CL5000J.txt"),
              folder.path() / "Scale" / "CAS" / "Plu-Down2-CL5000J.txt");
    // "scale" resolves to the existing "Scale", while "New" does not exist yet and so keeps its
    // own spelling, as do the parts after it.
    EXPECT_EQ(resolveName(base + "\\scale\\New\\x.txt"), folder.path() / "Scale" / "New" / "x.txt");
#endif
}

TEST(Paths, CreatesFoldersAsSpelledBelowExistingOnes) {
    TempFolder folder;
    std::filesystem::create_directories(folder.path() / "LOG");
    // "Log" resolves to the existing "LOG", and "Temp" is made below it with the spelling given.
    ASSERT_TRUE(createFolders(joinName(folder.str(), "Log\\Temp")));
    EXPECT_TRUE(std::filesystem::is_directory(folder.path() / "LOG" / "Temp"));
    // Still one entry: no separate "Log" folder was made beside "LOG".
    EXPECT_EQ(entries(folder.path()), 1);
    EXPECT_TRUE(folderExists(joinName(folder.str(), "log\\temp")));
}

TEST(Paths, FolderCannotBeCreatedBelowAFile) {
    TempFolder folder;
    folder.write("System", "a file, not a folder");
    // "System" is a regular file, so no folder can be made below it and createFolders reports
    // failure.
    EXPECT_FALSE(createFolders(joinName(folder.str(), "System\\Setting\\Language")));
}
