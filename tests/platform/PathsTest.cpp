#include "platform/Paths.h"

#include "support/TempFolder.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <iterator>

#ifdef _WIN32
#include <windows.h>
#endif

using namespace pondus;
using pondus::test::TempFolder;

// The number of entries in the folder.
long entries(const std::filesystem::path& folder) {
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
    EXPECT_EQ(entries(folder.path()), 1);
#ifndef _WIN32
    // Windows matches letter case itself; elsewhere the name is resolved part by part.
    EXPECT_EQ(resolveName(base + "\\Scale\\Cas\\Plu-Down2-CL5000J.txt"),
              folder.path() / "Scale" / "CAS" / "Plu-Down2-CL5000J.txt");
    EXPECT_EQ(resolveName(base + "\\scale\\New\\x.txt"), folder.path() / "Scale" / "New" / "x.txt");
#endif
}

TEST(Paths, CreatesFoldersAsSpelledBelowExistingOnes) {
    TempFolder folder;
    std::filesystem::create_directories(folder.path() / "LOG");
    ASSERT_TRUE(createFolders(joinName(folder.str(), "Log\\Temp")));
    EXPECT_TRUE(std::filesystem::is_directory(folder.path() / "LOG" / "Temp"));
    EXPECT_EQ(entries(folder.path()), 1);
    EXPECT_TRUE(folderExists(joinName(folder.str(), "log\\temp")));
}

TEST(Paths, FolderCannotBeCreatedBelowAFile) {
    TempFolder folder;
    folder.write("System", "a file, not a folder");
    EXPECT_FALSE(createFolders(joinName(folder.str(), "System\\Setting\\Language")));
}

// The core's names are bytes in the system's code page; SQLite takes UTF-8.
// In code page 1252 the euro sign is 80 and the dash 96, where Latin-1 has
// control characters: a name taken byte for byte names another file.
TEST(Paths, NamesConvertThroughTheSystemsCodePage) {
#ifdef _WIN32
    if (GetACP() != 1252)
        GTEST_SKIP() << "The names below are in code page 1252; the ANSI code page is " << GetACP();
    struct Case {
        const char* name;
        const wchar_t* wide;
        const char* utf8;
    } cases[] = {
        {"K\xE4se", L"K\u00e4se", "K\xC3\xA4se"},
        {"\x80 \x96 x", L"\u20ac \u2013 x", "\xE2\x82\xAC \xE2\x80\x93 x"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pathOfName(c.name).native(), c.wide) << c.name;
        EXPECT_EQ(resolveName(c.name).native(), c.wide) << c.name;
        EXPECT_EQ(nameText(std::filesystem::path(c.wide)), c.name) << c.name;
        EXPECT_EQ(sqliteFileName(std::filesystem::path(c.wide)), c.utf8) << c.name;
    }
    TempFolder folder;
    std::FILE* file = openFile(joinName(nameText(folder.path()), "K\xE4se \x80.txt"), "wb");
    ASSERT_TRUE(file);
    std::fclose(file);
    EXPECT_TRUE(std::filesystem::is_regular_file(folder.path() / L"K\u00e4se \u20ac.txt"));
    EXPECT_EQ(entries(folder.path()), 1);
#else
    // Elsewhere a name is its bytes, whatever they are.
    const std::string name = "K\xE4se \x80 \x96";
    EXPECT_EQ(pathOfName(name).native(), name);
    EXPECT_EQ(nameText(pathOfName(name)), name);
    EXPECT_EQ(sqliteFileName(pathOfName(name)), name);
#endif
}
