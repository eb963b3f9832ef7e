/*
 * Checks ReplacementFile, which writes new bytes for a target and changes the target only on
 * commit, and replaceFileContent, which the tests expect to behave the same for a whole content at
 * once. Each test builds its files in a TempFolder and compares the folder's entry names before
 * and after, so a temporary file left behind shows up as an extra name. The cases cover a writer
 * dropped without commit, a reader holding the target open, permission bits, two writers on one
 * target, symbolic links at the target or at names beside it, and failures from a missing folder
 * to a full disk.
 */
#include "platform/ReplacementFile.h"

#include "platform/Platform.h"
#include "support/FileSizeLimit.h"
#include "support/TempFolder.h"

#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <string>
#include <thread>

using namespace pondus;
using namespace pondus::test;

namespace fs = std::filesystem;

namespace {

// The names of the folder's own entries, one level deep. As a set, the order the listing gives
// them in does not matter, and comparing with a one-name set catches any temporary file still
// there.
std::set<std::string> entries(const fs::path& folder) {
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// Short-circuits: nothing is written when the file did not open, and commit runs only after a
// successful write, so a false result can come from any of the three steps and the caller reads
// file.error() to tell which.
bool writeAndCommit(ReplacementFile& file, std::string_view bytes) {
    return file.isOpen() && file.write(bytes) && file.commit();
}

} // namespace

TEST(ReplacementFile, TheTargetChangesOnlyWhenCommitted) {
    TempFolder folder;
    fs::path target = folder.write("Out.txt", "earlier\r\n");
    {
        ReplacementFile file(target);
        ASSERT_TRUE(file.isOpen());
        ASSERT_TRUE(file.write(std::string(200000, 'x'))); // more than one buffer
        EXPECT_EQ(readFile(target), "earlier\r\n");
        EXPECT_EQ(entries(folder.path()).size(), 2u); // the temporary file beside the target
    }
    // The writer was destroyed without commit: the target keeps its old bytes and its temporary
    // file is gone, leaving only Out.txt.
    EXPECT_EQ(readFile(target), "earlier\r\n");
    EXPECT_EQ(entries(folder.path()), std::set<std::string>{"Out.txt"});

    ReplacementFile file(target);
    ASSERT_TRUE(writeAndCommit(file, "new\r\n"));
    EXPECT_EQ(readFile(target), "new\r\n");
    EXPECT_EQ(entries(folder.path()), std::set<std::string>{"Out.txt"});
}

TEST(ReplacementFile, WaitsForAReaderThatHasTheTargetOpen) {
    // On Windows a file the C library opened for reading cannot be replaced
    // until it is closed; the window reads the settings file every 100 ms.
    TempFolder folder;
    fs::path target = folder.write("Scale.ini", "earlier\r\n");
    // Held through a unique_ptr so the closer thread can close the stream by destroying it while
    // the main thread is still inside commit.
    auto reader = std::make_unique<std::ifstream>(target, std::ios::binary);
    ASSERT_TRUE(*reader);
    std::jthread closer([&reader] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        reader.reset();
    });
    ReplacementFile file(target);
    // Commit is expected to keep trying until the reader closes about 200 ms later rather than
    // give up; if it fails, the message shows why.
    EXPECT_TRUE(writeAndCommit(file, "new\r\n")) << file.error().message();
    // Joining before the read-back makes sure the reader is closed and the thread done before the
    // target is checked.
    closer.join();
    EXPECT_EQ(readFile(target), "new\r\n");
}

TEST(ReplacementFile, KeepsThePermissionsOfTheFileItReplaces) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows keeps no permission bits, only a read-only flag";
#endif
    TempFolder folder;
    fs::path target = folder.write("Scale.ini", "old");
    // Owner read and write plus group read, mode 0640, a mode a newly created file would not get
    // by default, so a match shows the old bits were carried over.
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_TRUE(replaceFileContent(target, "new"));
    EXPECT_EQ(fs::status(target).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST(ReplacementFile, EachWriterHasATemporaryFileOfItsOwn) {
    TempFolder folder;
    fs::path target = folder.write("Scale.ini", "old");
    ReplacementFile first(target);
    ReplacementFile second(target);
    ASSERT_TRUE(first.write("first") && second.write("second"));
    // The target plus one temporary file per open writer: three names, so the two writers did not
    // share a temporary name.
    EXPECT_EQ(entries(folder.path()).size(), 3u);
    ASSERT_TRUE(first.commit());
    EXPECT_EQ(readFile(target), "first");
    // The second commit replaces what the first put in place, and after both no temporary file
    // remains.
    ASSERT_TRUE(second.commit());
    EXPECT_EQ(readFile(target), "second");
    EXPECT_EQ(entries(folder.path()), std::set<std::string>{"Scale.ini"});
}

// Links planted at the names a fixed temporary name would have: the write
// never goes through them.
TEST(ReplacementFile, LinksAtPredictableNamesAreNotFollowed) {
#ifdef _WIN32
    GTEST_SKIP() << "symbolic links need administrator rights on Windows, and the shops' "
                    "settings and scale files are never links there";
#endif
    TempFolder folder;
    fs::path victim = folder.write("victim.txt", "victim");
    fs::path target = folder.write("Scale.ini", "old");
    // Each of these names is a symbolic link to victim.txt; the victim keeping its bytes shows
    // that no temporary file was opened through one of them.
    for (const char* name : {"Scale.ini.tmp~", "Scale.ini.tmp", "Scale.ini~", ".Scale.ini.tmp"})
        fs::create_symlink(victim, folder.path() / name);
    ASSERT_TRUE(replaceFileContent(target, "[GENERAL]\r\n"));
    EXPECT_EQ(readFile(victim), "victim");
    EXPECT_EQ(readFile(target), "[GENERAL]\r\n");
    // The replaced target is a regular file again, not one of the planted links.
    EXPECT_FALSE(fs::is_symlink(target));
}

TEST(ReplacementFile, ASymbolicLinkIsWrittenThroughAndStaysALink) {
#ifdef _WIN32
    GTEST_SKIP() << "symbolic links need administrator rights on Windows, and the shops' "
                    "settings and scale files are never links there";
#endif
    struct Case {
        const char* name;
        fs::path linkTarget; // relative to the link's folder unless absolute
        const char* chainedLink;
    } cases[] = {
        {"relative", "Real/Scale.ini", nullptr},
        {"absolute", "", nullptr},
        {"chain", "Other.ini", "Other.ini"},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        fs::path real = folder.write("Real/Scale.ini", "old");
        fs::path link = folder.path() / "Scale.ini";
        // In the chain case Scale.ini points to Other.ini, which is itself a link to
        // Real/Scale.ini, so the write has to follow two links to reach the file.
        if (c.chainedLink)
            fs::create_symlink("Real/Scale.ini", folder.path() / c.chainedLink);
        // An empty linkTarget means the link gets the real file's absolute path.
        fs::create_symlink(c.linkTarget.empty() ? real : c.linkTarget, link);

        ASSERT_TRUE(replaceFileContent(link, "new")) << c.name;
        EXPECT_TRUE(fs::is_symlink(link)) << c.name;
        EXPECT_EQ(readFile(real), "new") << c.name;
        // Besides the new bytes, the real file's folder must hold no temporary file afterwards.
        EXPECT_EQ(entries(real.parent_path()), std::set<std::string>{"Scale.ini"}) << c.name;
    }
}

TEST(ReplacementFile, AFailureLeavesTheTargetAsItWas) {
    struct Case {
        const char* name;
        const char* target;
        std::errc error;
    } cases[] = {
        {"missing folder", "Missing/Out.txt", std::errc::no_such_file_or_directory},
        {"folder", "Folder", std::errc::is_a_directory},
        {"read-only file", "ReadOnly.txt", std::errc::permission_denied},
        {"full disk", "Out.txt", std::errc::file_too_large},
    };
    TempFolder folder;
    folder.write("Out.txt", "earlier");
    folder.write("ReadOnly.txt", "read only");
    fs::permissions(folder.path() / "ReadOnly.txt", fs::perms::owner_read);
    fs::create_directory(folder.path() / "Folder");
    // The names before any case runs; every failing case must leave exactly these behind.
    std::set<std::string> before = entries(folder.path());
    bool fullDiskLeftOut = false;
    for (const Case& c : cases) {
        // The full-disk case needs FileSizeLimit to cap the size of written files; where that is
        // not available the case is passed over and reported at the end, after the other cases
        // ran.
        if (c.error == std::errc::file_too_large && !FileSizeLimit::Available) {
            fullDiskLeftOut = true;
            continue;
        }
        // A 1000-byte cap: the 100000-byte write goes past it, which gives file_too_large in the
        // full-disk case, while the other cases are expected to fail with their own error.
        FileSizeLimit limit(1000);
        ReplacementFile file(folder.path() / c.target);
        EXPECT_FALSE(writeAndCommit(file, std::string(100000, 'x'))) << c.name;
        EXPECT_EQ(file.error(), c.error) << c.name << ": " << file.error().message();
    }
    EXPECT_EQ(entries(folder.path()), before);
    EXPECT_EQ(readFile(folder.path() / "Out.txt"), "earlier");
    EXPECT_EQ(readFile(folder.path() / "ReadOnly.txt"), "read only");
    // Skipping after the checks keeps their results while marking the run as not complete.
    if (fullDiskLeftOut)
        GTEST_SKIP() << "the full disk case: " << FileSizeLimit::Missing;
}
