/*
 * Tests the line writer that the exports write through, and the switch that puts several written
 * files in place together. An OutputFile is built on a target name and takes lines through
 * writeLine, which ends each line with CR LF. It can hand the same bytes to an optional FileCopy.
 * After commit or complete it gives a summary of name, byte count, SHA-256 and line count.
 * FileSwitch takes completed OutputFiles and keeps a switch record beside the first file while it
 * moves them in; finishInterruptedSwitch reads such a record when one is left over.
 */
#include "exports/OutputFile.h"

#include "base/Error.h"
#include "base/Sha256.h"
#include "exports/FileSwitch.h"
#include "platform/Paths.h"
#include "support/TempFolder.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace pondus;
using namespace pondus::test;
namespace fs = std::filesystem;

// A line feed inside a line is written unchanged and still counts as a line: "1\n2" gives the
// bytes "1\n2\r\n" and a count of 2. No lines at all gives an empty file with a count of 0.
TEST(OutputFile, SummaryIsWhatWasWritten) {
    TempFolder folder;
    std::string name = (folder.path() / "Plu.txt").string();
    struct Case {
        std::vector<std::string_view> lines;
        std::string bytes;
        uint64_t lineCount;
    } cases[] = {
        {{"1;APPLE", "2;PEAR"}, "1;APPLE\r\n2;PEAR\r\n", 2},
        {{"1\n2"}, "1\n2\r\n", 2}, // a line holding a line feed
        {{}, "", 0},
    };
    for (const Case& c : cases) {
        // Every case writes the same name, so each commit replaces the file left by the case
        // before, and the read below sees only this case's bytes.
        OutputFile file(name);
        for (std::string_view line : c.lines)
            file.writeLine(line);
        file.commit();
        SwitchedFile summary = file.summary();
        EXPECT_EQ(summary.name, name);
        EXPECT_EQ(summary.bytes, c.bytes.size());
        EXPECT_EQ(summary.sha256, sha256Hex(c.bytes));
        EXPECT_EQ(summary.lines, c.lineCount);
        EXPECT_EQ(folder.read("Plu.txt"), c.bytes);
    }
}

namespace {

// Collects everything the writer passes to its copy, so the copy can be compared with the disk
// byte for byte.
class KeptBytes : public FileCopy {
public:
    void append(std::string_view bytes) override { kept += bytes; }
    std::string kept;
};

} // namespace

// Lines are passed on a block at a time: a file of several blocks reaches the
// disk, the hash and the copy whole, up to the last line.
TEST(OutputFile, AFileOfSeveralBlocksReachesTheFileTheHashAndTheCopyWhole) {
    TempFolder folder;
    std::string name = (folder.path() / "Plu.txt").string();
    std::string bytes;
    KeptBytes copy;
    OutputFile file(name, &copy);
    // The loop stops once the expected text passes 300 KiB. The padding of item % 90 blanks varies
    // the line lengths, so line ends fall at many offsets inside the blocks.
    for (int item = 0; bytes.size() < 300 * 1024; ++item) {
        std::string line = std::to_string(100000 + item) + ";ITEM " + std::to_string(item) +
                           std::string(size_t(item % 90), ' ') + ";000250";
        file.writeLine(line);
        bytes += line + "\r\n";
    }
    file.commit();
    EXPECT_EQ(folder.read("Plu.txt"), bytes);
    EXPECT_EQ(copy.kept, bytes);
    SwitchedFile summary = file.summary();
    EXPECT_EQ(summary.bytes, bytes.size());
    EXPECT_EQ(summary.sha256, sha256Hex(bytes));
}

// Only temporaries of the file about to be written, by the exact form of
// their names, are removed; a temporary being written is never among them.
TEST(OutputFile, TemporariesThatKilledRunsLeftBesideItsFileAreRemoved) {
    TempFolder folder;
    // These match the form the writer removes: the file name, a dot, 16 lower-case hex digits and
    // ".tmp".
    const std::vector<std::string> left = {
        "Plu.txt.0123456789abcdef.tmp",
        "Plu.txt.fedcba9876543210.tmp",
    };
    // Each of these differs from that form in one point: upper-case digits, 15 digits, a word in
    // place of the digits, another base name, or a further suffix.
    const std::vector<std::string> kept = {
        "Plu.txt",
        "Plu.txt.ABCDEF0123456789.tmp", // not a name Pondus makes
        "Plu.txt.0123456789abcde.tmp",
        "Plu.txt.old.tmp",
        "Other.txt.0123456789abcdef.tmp",
        "Plu.txt.0123456789abcdef.tmp.bak",
    };
    for (const std::string& name : left)
        folder.write(name, "half a file");
    for (const std::string& name : kept)
        folder.write(name, "someone's file");
    // A directory of the matching form is left in place; the expected list below still holds it.
    fs::create_directory(folder.path() / "Plu.txt.aaaaaaaaaaaaaaaa.tmp");

    OutputFile file((folder.path() / "Plu.txt").string());
    file.writeLine("1;APPLE");
    file.commit();

    std::vector<std::string> expected = kept;
    expected.push_back("Plu.txt.aaaaaaaaaaaaaaaa.tmp");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(folder.entries(), expected);
}

TEST(FileSwitch, NothingToFinishWithoutARecordAndAnUnreadableRecordIsRemoved) {
    TempFolder folder;
    std::string first = (folder.path() / "Plu.txt").string();
    // With no record beside the file there is nothing to finish, and false is returned.
    EXPECT_FALSE(finishInterruptedSwitch(first));

    // An empty record, a record cut short and a record of garbage must each raise the Error below
    // and be deleted.
    for (const char* damaged : {"", "pondus switch 1\nrun\tCAS CL5000J\n", "garbage\nend\n"}) {
        folder.write("Plu.txt.pondus-switch", damaged);
        try {
            finishInterruptedSwitch(first);
            ADD_FAILURE() << "no error for " << damaged;
        } catch (const Error& error) {
            EXPECT_EQ(std::string(error.what()), "The switch record \"" +
                                                     nameText(switchRecordOf(first)) +
                                                     "\" cannot be read; it was removed");
        }
        EXPECT_FALSE(fs::exists(switchRecordOf(first)));
    }
}

TEST(FileSwitch, TheRecordIsGoneOnceTheFilesAreInPlace) {
    TempFolder folder;
    OutputFile scale((folder.path() / "Plu.txt").string());
    OutputFile list((folder.path() / "List.txt").string());
    scale.writeLine("1;APPLE");
    list.writeLine("1 APPLE");
    // complete is called in place of commit; the files reach their names only through the switch.
    scale.complete();
    list.complete();
    {
        FileSwitch fileSwitch({"CAS CL5000J", "TILLV10", "2026-03-16T08:30:12"});
        fileSwitch.switchIn({&scale, &list});
        // While switchIn's FileSwitch is still alive, the record sits beside the first file
        // passed.
        EXPECT_TRUE(fs::exists(switchRecordOf(scale.summary().name)));
        ASSERT_EQ(fileSwitch.files().size(), 2u);
        // files() keeps the order given to switchIn, so index 1 is the list file.
        EXPECT_EQ(fileSwitch.files()[1].sha256, sha256Hex("1 APPLE\r\n"));
    }
    // Once the switch is out of scope, only the two target files are in the folder: no record and
    // no temporaries.
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"List.txt", "Plu.txt"}));
}
