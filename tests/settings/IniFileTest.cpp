/*
 * Tests IniFile, which reads and stores keys in a settings file. Section and key names match
 * without regard to case, the first of repeated names wins, values are trimmed and unquoted, and a
 * store rewrites only the line it changes, keeping other lines' ends and a byte-order mark. Reads
 * come from a copy that is checked again after RecheckInterval, while a store works on the file as
 * it is on disk and refreshes that copy. A failed store throws Error with a message naming the
 * file, and names that a later read could not find again are refused before the file is touched.
 */
#include "settings/IniFile.h"

#include "base/Error.h"
#include "support/TempFolder.h"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>

using namespace pondus;
using pondus::test::TempFolder;

namespace {

// What a hand editor leaves: a comment, a lowercase section, blanks around a key and its value,
// double and single quotes, an unclosed quote, an empty value, a blank line and a hex number.
const char* HandWritten = "; written by hand\r\n"
                          "[cas cl5000j]\r\n"
                          "source_plul = 7 \r\n"
                          "Dept=\"  1 \"\r\n"
                          "Symbol='x'\r\n"
                          "Half=\"open\r\n"
                          "Empty=\r\n"
                          "\r\n"
                          "[General]\r\n"
                          "Barcode_PluCode=yes\r\n"
                          "CALCULATION_PLU=2\r\n"
                          "Hex=0x1F\r\n";

} // namespace

TEST(IniFile, ReadsHandWrittenFilesWithoutRegardToCase) {
    TempFolder folder;
    IniFile ini(folder.write("Scale.ini", HandWritten));
    // "source_plul = 7 ": the blanks around both key and value are dropped.
    EXPECT_EQ(ini.readString("CAS CL5000J", "SOURCE_PLUL", ""), "7");
    // The quotes go but the blanks inside them stay.
    EXPECT_EQ(ini.readString("CAS CL5000J", "DEPT", ""), "  1 ");
    EXPECT_EQ(ini.readString("CAS CL5000J", "Symbol", ""), "x");
    // An unclosed quote stays part of the value.
    EXPECT_EQ(ini.readString("CAS CL5000J", "Half", ""), "\"open");
    // A key that is present but empty gives the empty string, not the default.
    EXPECT_EQ(ini.readString("CAS CL5000J", "Empty", "default"), "");
    EXPECT_EQ(ini.readString("CAS CL5000J", "Missing", "default"), "default");
    EXPECT_EQ(ini.readString("NOSUCH", "Dept", "d"), "d");
    // 0x1F reads as 31, so the hex prefix is understood.
    EXPECT_EQ(ini.readInteger("GENERAL", "Hex", 0), 31);
    // The default is given as text, and the stored text "2" is parsed to 2.
    EXPECT_EQ(ini.readWholeNumberText("GENERAL", "CALCULATION_PLU", "0"), 2);
}

TEST(IniFile, RepeatedNamesReadTheFirstKeyOfTheFirstSection) {
    TempFolder folder;
    IniFile ini(folder.write("Scale.ini", "Early=before any section\r\n"
                                          "[A]\r\nKey=first\r\nkey=second\r\n"
                                          "[B]\r\nOnlyB=b\r\n"
                                          "[a]\r\nKey=other section\r\nLate=second a\r\n"
                                          "[C]\r\n; Note=in a comment\r\n"));
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    };
    // Late exists only in the second [a], so only the first section of a name is searched. Early
    // stands before any section and cannot be read. The "; Note" line is found when asked for by
    // exactly that name, but not as Note.
    const Case cases[] = {
        {"A", "KEY", "first"},
        {"a", "key", "first"},
        {"A", "Late", "-"},
        {"A", "OnlyB", "-"},
        {"B", "onlyb", "b"},
        {"", "Early", "-"},
        {"C", "; Note", "in a comment"},
        {"C", "Note", "-"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ini.readString(c.section, c.key, "-"), c.expected) << c.section << " " << c.key;
    // Section names match without regard to case here too.
    EXPECT_TRUE(ini.sectionExists("c"));
    EXPECT_FALSE(ini.sectionExists("D"));
}

TEST(IniFile, AStoreIsReadAtOnceInEverySectionItTouches) {
    TempFolder folder;
    IniFile ini(folder.write("Scale.ini", "[A]\r\nKey=old\r\n"));
    EXPECT_EQ(ini.readString("A", "Key", "-"), "old");
    // Each store updates the copy reads use at once, so the reads below see the new keys and the
    // new section without waiting for RecheckInterval.
    ini.writeString("A", "Key", "new");
    ini.writeString("A", "Added", "1");
    ini.writeString("New", "Key", "2");
    EXPECT_EQ(ini.readString("A", "KEY", "-"), "new");
    EXPECT_EQ(ini.readString("a", "added", "-"), "1");
    EXPECT_EQ(ini.readString("NEW", "key", "-"), "2");
    EXPECT_TRUE(ini.sectionExists("new"));
}

TEST(IniFile, YesNoValues) {
    TempFolder folder;
    IniFile ini(folder.write("Scale.ini", "[G]\r\nyes=yes\r\ntwo=2\r\nzero=0\r\n"));
    EXPECT_FALSE(ini.readBool("G", "yes", false)); // not a number: the default
    EXPECT_TRUE(ini.readBool("G", "yes", true));
    // Any nonzero number is true: 2 reads as true.
    EXPECT_TRUE(ini.readBool("G", "two", false));
    EXPECT_FALSE(ini.readBool("G", "zero", true));
    EXPECT_TRUE(ini.readBool("G", "missing", true));
}

TEST(IniFile, WholeNumberTextThatIsNotANumberIsAnError) {
    TempFolder folder;
    IniFile ini(folder.write("Scale.ini", "[GENERAL]\r\nCALCULATION_PLU=K\r\nEMPTY=\r\n"));
    try {
        ini.readWholeNumberText("GENERAL", "CALCULATION_PLU", "0");
        FAIL();
    } catch (const Error& error) {
        EXPECT_STREQ(error.what(), "'K' is not a valid integer value");
    }
    // An empty value is not a number either, and unlike a missing key it does not fall back to the
    // default.
    EXPECT_THROW(ini.readWholeNumberText("GENERAL", "EMPTY", "0"), Error);
    EXPECT_EQ(ini.readWholeNumberText("GENERAL", "MISSING", "1"), 1);
}

TEST(IniFile, LongValuesAreCut) {
    TempFolder folder;
    IniFile ini(folder.write("Scale.ini", "[S]\r\nK=" + std::string(3000, 'a') + "\r\n"));
    // 3000 bytes come back cut to MaxValueLength.
    EXPECT_EQ(ini.readString("S", "K", "").size(), IniFile::MaxValueLength);
}

TEST(IniFile, MissingFileGivesDefaultsAndIsCreatedByTheFirstStore) {
    TempFolder folder;
    IniFile ini(folder.path() / "Scale.ini");
    EXPECT_EQ(ini.readString("GENERAL", "DEFAULT_TARGET", "none"), "none");
    ini.writeString("GENERAL", "DEFAULT_TARGET", "CAS CL5000J");
    // The first store creates the file with just its section and key, each line ended by CRLF.
    EXPECT_EQ(folder.read("Scale.ini"), "[GENERAL]\r\nDEFAULT_TARGET=CAS CL5000J\r\n");
}

TEST(IniFile, StoresLeaveEveryOtherLineAlone) {
    TempFolder folder;
    IniFile ini(folder.write("Scale.ini", HandWritten));
    ini.writeString("CAS CL5000J", "Dept", "2");           // replaces the key's line
    ini.writeString("cas CL5000J", "ShelfLife", "0");      // added at the section's end
    ini.writeBool("GENERAL", "BARCODE_PLUCODE", true);     // replaces
    ini.writeString("CAS CL5500J", "TARGET_FILE", "a\\b"); // new section at the end
    // A replaced or added line takes the spelling of the call, as BARCODE_PLUCODE shows, while the
    // section line [General] keeps its own. writeBool stores true as 1. ShelfLife goes after the
    // section's last key, before the blank line.
    EXPECT_EQ(folder.read("Scale.ini"), "; written by hand\r\n"
                                        "[cas cl5000j]\r\n"
                                        "source_plul = 7 \r\n"
                                        "Dept=2\r\n"
                                        "Symbol='x'\r\n"
                                        "Half=\"open\r\n"
                                        "Empty=\r\n"
                                        "ShelfLife=0\r\n"
                                        "\r\n"
                                        "[General]\r\n"
                                        "BARCODE_PLUCODE=1\r\n"
                                        "CALCULATION_PLU=2\r\n"
                                        "Hex=0x1F\r\n"
                                        "[CAS CL5500J]\r\n"
                                        "TARGET_FILE=a\\b\r\n");
}

TEST(IniFile, SeesEditsMadeByOthersAfterTheRecheckInterval) {
    using namespace std::chrono_literals;
    TempFolder folder;
    IniFile ini(folder.write("Scale.ini", "[S]\r\nK=1\r\n"));
    EXPECT_EQ(ini.readString("S", "K", ""), "1");
    folder.write("Scale.ini", "[S]\r\nK=22\r\n");
    // Sleeping past RecheckInterval lets the copy be checked against the file again.
    std::this_thread::sleep_for(IniFile::RecheckInterval + 50ms);
    EXPECT_EQ(ini.readString("S", "K", ""), "22");
}

TEST(IniFile, StoresApplyToTheFileAsItIsNotToAnEarlierRead) {
    TempFolder folder;
    auto path = folder.write("Scale.ini", "[S]\r\nA=1\r\n");
    IniFile mine(path);
    IniFile other(path);
    // This read fills mine's copy with the file before B exists.
    EXPECT_EQ(mine.readString("S", "B", "none"), "none");
    other.writeString("S", "B", "2"); // within mine's recheck interval
    // Though mine's copy lacks B, the store is applied to the file on disk, so B stays.
    mine.writeString("S", "C", "3");
    EXPECT_EQ(folder.read("Scale.ini"), "[S]\r\nA=1\r\nB=2\r\nC=3\r\n");
    // The store refreshed mine's copy: its own reads see the file at once.
    EXPECT_EQ(mine.readString("S", "B", ""), "2");
    EXPECT_EQ(mine.readString("S", "C", ""), "3");
}

TEST(IniFile, ByteOrderMarkIsSkippedOnReadingAndKeptOnWriting) {
    TempFolder folder;
    IniFile ini(folder.write("Scale.ini", "\xEF\xBB\xBF[GENERAL]\r\nDEFAULT_PRICE=P1\r\n"));
    EXPECT_EQ(ini.readString("GENERAL", "DEFAULT_PRICE", ""), "P1");
    // The byte-order mark does not become part of the first section name.
    EXPECT_EQ(ini.sectionNames(), std::vector<std::string>{"GENERAL"});
    ini.writeString("GENERAL", "CALCULATION_VALUE", "1000");
    EXPECT_EQ(folder.read("Scale.ini"),
              "\xEF\xBB\xBF[GENERAL]\r\nDEFAULT_PRICE=P1\r\nCALCULATION_VALUE=1000\r\n");
}

TEST(IniFile, StoresKeepTheLineEndsOfTheLinesTheyDoNotChange) {
    struct Case {
        const char* name;
        const char* before;
        const char* section;
        const char* key;
        const char* after;
    } cases[] = {
        {"replaced among LF lines", "[S]\nA=1\nB=2\n", "S", "A", "[S]\nA=v\r\nB=2\n"},
        {"added after an LF line", "[S]\nA=1\n", "S", "B", "[S]\nA=1\nB=v\r\n"},
        {"mixed ends, blank line kept", "; hand\n[S]\r\nA=1\n\n[T]\r\n", "S", "B",
         "; hand\n[S]\r\nA=1\nB=v\r\n\n[T]\r\n"},
        {"added after a last line without end", "[S]\r\nA=1", "S", "B", "[S]\r\nA=1\r\nB=v\r\n"},
        {"new section after a last line without end", "[S]\nA=1", "T", "B",
         "[S]\nA=1\r\n[T]\r\nB=v\r\n"},
        {"last line without end replaced", "[S]\r\nA=1", "S", "A", "[S]\r\nA=v\r\n"},
        {"last line without end left alone", "[S]\r\nA=1\r\n[T]\nX=1", "S", "B",
         "[S]\r\nA=1\r\nB=v\r\n[T]\nX=1"},
        {"byte-order mark alone", "\xEF\xBB\xBF", "S", "A", "\xEF\xBB\xBF[S]\r\nA=v\r\n"},
        {"byte-order mark before LF lines", "\xEF\xBB\xBF[S]\nA=1\n", "s", "a",
         "\xEF\xBB\xBF[S]\na=v\r\n"},
    };
    // A changed or added line gets CRLF while untouched lines keep LF. A last line without an end
    // gains CRLF when something is added after it, and stays as it is when the store lands
    // elsewhere.
    for (const Case& c : cases) {
        TempFolder folder;
        IniFile ini(folder.write("Scale.ini", c.before));
        ini.writeString(c.section, c.key, "v");
        EXPECT_EQ(folder.read("Scale.ini"), c.after) << c.name;
    }
}

TEST(IniFile, ReadOnlyFileIsNotWrittenAndStaysWhole) {
    TempFolder folder;
    auto path = folder.write("Scale.ini", "[S]\r\nK=1\r\n");
    // 0444 makes the file read-only for everyone.
    std::filesystem::permissions(path, std::filesystem::perms(0444));
    IniFile ini(path);
    try {
        ini.writeString("S", "K", "2");
        FAIL();
    } catch (const Error& error) {
        EXPECT_EQ(std::string(error.what()), "Unable to write to " + path.string());
    }
    // The failed store left the bytes as they were.
    EXPECT_EQ(folder.read("Scale.ini"), "[S]\r\nK=1\r\n");
}

#ifndef _WIN32
// The folder's lock file, beside the settings (a symbolic link needs privileges on Windows).
TEST(IniFile, SymbolicLinkAtTheLockFilesNameIsAnErrorNamingItAndNothingIsWritten) {
    TempFolder folder;
    auto path = folder.write("Scale.ini", "[S]\r\nK=1\r\n");
    // Pondus.lock beside the settings is the lock file stores use; here it is a link to a file
    // that does not exist.
    const std::filesystem::path lockFile = folder.path() / "Pondus.lock";
    const std::filesystem::path target = folder.path() / "target";
    std::filesystem::create_symlink(target, lockFile);
    IniFile ini(path);
    try {
        ini.writeString("S", "K", "2");
        FAIL();
    } catch (const Error& error) {
        EXPECT_EQ(std::string(error.what()), "Unable to write to " + path.string() +
                                                 ". The lock file " + lockFile.string() +
                                                 " is a symbolic link");
    }
    EXPECT_EQ(folder.read("Scale.ini"), "[S]\r\nK=1\r\n");
    // The link's target was not created, so the link was not followed.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(target)));
}
#endif

TEST(IniFile, MissingFolderCannotBeWritten) {
    TempFolder folder;
    // The folder gone does not exist, and a store does not create it.
    IniFile ini(folder.path() / "gone" / "Scale.ini");
    EXPECT_THROW(ini.writeString("S", "K", "1"), Error);
}

TEST(IniFile, NamesAReadCouldNeverFindAgainAreRefusedBeforeTheFileIsTouched) {
    TempFolder folder;
    auto path = folder.write("Scale.ini", "[S]\r\nK=1\r\n");
    std::string file = path.string();
    struct Case {
        const char* section;
        const char* key;
        const char* value;
        std::string message;
    } cases[] = {
        {"S", "K", "2\r\n[EVIL]", "Cannot store a line break in [S] K of " + file},
        {"S", "K\n", "2", "Cannot store a line break in [S] K\n of " + file},
        {"A]B", "K", "v",
         "Cannot store the section name \"A]B\" in " + file + ", as \"]\" ends a section name"},
        {" S", "K", "v",
         "Cannot store the section name \" S\" in " + file +
             ", as a read drops the blanks around a name"},
        {"GENERAL", "A=B", "v",
         "Cannot store the key \"A=B\" of [GENERAL] in " + file + ", as \"=\" ends a key"},
        {"S", "[K", "v",
         "Cannot store the key \"[K\" of [S] in " + file +
             ", as a line that starts with \"[\" names a section"},
        {"S", ";K", "v",
         "Cannot store the key \";K\" of [S] in " + file +
             ", as a line that starts with \";\" is a comment"},
        {"S", "K\t", "v",
         "Cannot store the key \"K\t\" of [S] in " + file +
             ", as a read drops the blanks around a name"},
    };
    // Each refused store throws with a message naming the file and the reason; a tab counts as a
    // blank, as "K\t" shows. The last check proves none of them changed the file.
    IniFile ini(path);
    for (const Case& c : cases) {
        try {
            ini.writeString(c.section, c.key, c.value);
            ADD_FAILURE() << c.section << " " << c.key;
        } catch (const Error& error) {
            EXPECT_EQ(error.what(), c.message);
        }
    }
    EXPECT_EQ(folder.read("Scale.ini"), "[S]\r\nK=1\r\n");
}

TEST(IniFile, OddButReadableNamesAreStoredAndReadBack) {
    TempFolder folder;
    IniFile ini(folder.path() / "Scale.ini");
    // "[A" as a section and "K]" as a key can be read back: only a "]" inside a section name and a
    // leading "[" in a key are refused.
    ini.writeString("[A", "K]", "1");
    // An empty section name and an empty key are stored and read back too.
    ini.writeString("", "", "2");
    // A semicolon inside a key is kept, as only a leading one makes a comment.
    ini.writeString("A B", "K;x", "3");
    EXPECT_EQ(ini.readString("[a", "k]", ""), "1");
    EXPECT_EQ(ini.readString("", "", ""), "2");
    EXPECT_EQ(ini.readString("a b", "k;X", ""), "3");
}
