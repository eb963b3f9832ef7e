/*
 * Tests for the pondus-cli send and convert commands. Most tests call the command in process
 * through runCli; a few start the built PONDUS_CLI program and pause, kill or lock around it. Each
 * test gets its own temporary app folder holding Scale.ini and the Data\Scale output folder, with
 * TMPDIR pointed at it for the life of the fixture. withDatabase must run before addItems, which
 * writes through db. The checks cover exit codes (0 done, 1 failed, 2 bad usage), the exact stdout
 * and stderr text, the scale files written, and the settings stored back into Scale.ini.
 */
#include "cli/CliRun.h"
#include "platform/Platform.h"
#include "settings/IniFile.h"
#include "support/FileSizeLimit.h"
#include "support/Process.h"
#include "support/StoreDatabase.h"
#include "support/SystemText.h"
#include "support/TempFolder.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

using namespace pondus;
using namespace pondus::test;

namespace {

// An app folder like the demo's: a TILLV10 database with two items, the
// settings of the four plain file models, the Data\Scale folder. The
// single-instance lock lives in the folder too, so that tests do not meet.
class CliSend : public ::testing::Test {
protected:
    // Taken before the constructor body changes TMPDIR, and restored by the destructor; an unset
    // TMPDIR and an empty one are both restored as unset.
    std::string savedTmpdir = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
    TempFolder app;
    std::unique_ptr<StoreDatabase> db;

    ~CliSend() override {
        setEnvironment("TMPDIR", savedTmpdir.empty() ? nullptr : savedTmpdir.c_str());
    }
    CliSend() {
        // Anything the program places under TMPDIR then lands in this test's own folder, so tests
        // running at once do not share it.
        setEnvironment("TMPDIR", app.str().c_str());
        // Every model reads PLU width 4, price width 4 and description width 5. So price 32.9
        // comes out as "3290" and BEEF as "BEEF " padded to five. Only the V31I section adds
        // TARGET_WEIGHT.
        app.write("Scale.ini",
                  "[GENERAL]\r\n"
                  "DEFAULT_SOURCE=TILLV10\r\n"
                  "DEFAULT_TARGET=BIZERBA BC-815\r\n"
                  "DEFAULT_PRICE=P1\r\n"
                  "[ISHIDA BC-3000]\r\nSOURCE_PLUL=4\r\nSOURCE_PRICEL=4\r\nSOURCE_DESCL=5\r\n"
                  "[BIZERBA BC-815]\r\nSOURCE_PLUL=4\r\nSOURCE_PRICEL=4\r\nSOURCE_DESCL=5\r\n"
                  "[SCALELINK PRO V3]\r\nSOURCE_PLUL=4\r\nSOURCE_PRICEL=4\r\n"
                  "SOURCE_DESCL=5\r\n"
                  "[SCALELINK PRO V31I]\r\nSOURCE_PLUL=4\r\nSOURCE_PRICEL=4\r\n"
                  "SOURCE_DESCL=5\r\nTARGET_WEIGHT=W\r\n");
        // Scale files are written here, so the folder must exist before any send.
        std::filesystem::create_directories(app.path() / "Data" / "Scale");
    }
    void withDatabase() {
        // Item 1001 (PW) has a P1 price of 32.9 with a discount of 29.9 dated 1 to 15 March. Item
        // 1002 (PP) has no price row, only a weight row, so its price comes out as 0000.
        db = std::make_unique<StoreDatabase>(Engine::Sqlite, app.path());
        db->exec("INSERT INTO Mas_Stock (M_PluLinkID, M_PluCode, M_Barcode, M_Desc, M_Type) "
                 "VALUES ('L1', '1001', '2101001000', 'BEEF', 'PW');\n"
                 "INSERT INTO Mas_Stock (M_PluLinkID, M_PluCode, M_Barcode, M_Desc, M_Type) "
                 "VALUES ('L2', '1002', '2101002000', 'LAMB', 'PP');\n"
                 "INSERT INTO Mas_Stock_Price (M_PluLinkID, M_Price, M_DiscPrice, M_Level, "
                 "M_Qty, M_OfQty, M_DateActive, M_DateFrom, M_DateTo, M_TimeActive) VALUES "
                 "('L1', 32.9, 29.9, 'P1', 1, 1, 'T', '2026-03-01 00:00:00', "
                 "'2026-03-15 00:00:00', 'F');\n"
                 "INSERT INTO Mas_Stock_Weight (M_PluLinkID, M_Status) VALUES ('L2', '10051');");
    }

    // count more items with a price row each, numbered from 10000.
    void addItems(int count) {
        // The recursive CTE counts from 10000 to 10000+count-1; for count 300 that is items 10000
        // to 10299, each priced 12.5 at level P1. The anchor row is never checked, so count 0
        // still adds item 10000. The price insert takes every 'K%' link, so a second call would
        // give the earlier items a second price row.
        db->exec("WITH RECURSIVE n(i) AS (SELECT 10000 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                 std::to_string(10000 + count - 1) +
                 ") INSERT INTO Mas_Stock (M_PluLinkID, M_PluCode, M_Barcode, M_Desc, M_Type) "
                 "SELECT 'K' || i, i, '21' || i, 'ITEM ' || i, 'PW' FROM n;\n"
                 "INSERT INTO Mas_Stock_Price (M_PluLinkID, M_Price, M_DiscPrice, M_Level, M_Qty, "
                 "M_OfQty, M_DateActive, M_TimeActive) SELECT M_PluLinkID, 12.5, 0, 'P1', 1, 1, "
                 "'F', 'F' FROM Mas_Stock WHERE M_PluLinkID LIKE 'K%';");
    }

    // --app-dir is put first so each run uses this fixture's folder; errIsTerminal lets a test act
    // as if stderr were a terminal.
    Result cli(std::vector<std::string> args, bool errIsTerminal = false) {
        args.insert(args.begin(), {"--app-dir", app.str()});
        return runCli(args, errIsTerminal);
    }
    // Names are taken relative to Data/Scale, where the send writes its files.
    std::string file(const std::string& name) const { return app.read("Data/Scale/" + name); }
};

} // namespace

// Each target's file must match byte for byte, including the escape byte before the repeated
// description in three of the formats.
TEST_F(CliSend, WritesTheFourFilesAndRewritesThemOnTheNextRun) {
    withDatabase();
    struct Case {
        const char* target;
        const char* file;
        const char* content;
    } cases[] = {
        {"ISHIDA BC-3000", "ScaleLink_Pro_V2.txt",
         "1001,,3290,3290,,\"BEEF \",\"01001\",\"2101001000\",\"\",\x1b"
         "BEEF \"\r\n"
         "1002,,0000,0000,,\"LAMB \",\"01002\",\"2101002000\",\"\",\x1bLAMB \"\r\n"},
        {"BIZERBA BC-815", "BC815.txt", "1001,BEEF ,3290,W\r\n1002,LAMB ,0000,W\r\n"},
        {"SCALELINK PRO V3", "ScaleLink_Pro_V3.txt",
         "1001,,3290,,\"BEEF \",1001,\"2101001000\",,\x1b"
         "BEEF \"\r\n"
         "1002,,0000,,\"LAMB \",1002,\"2101002000\",,\x1bLAMB \"\r\n"},
        {"SCALELINK PRO V31I", "ScaleLink_Pro_V31I.txt",
         "1001,W0,0,3290,1001,\"2101001000\",\x1b"
         "BEEF \"\r\n"
         "1002,1,5,0000,1002,\"2101002000\",\x1bLAMB \"\r\n"},
    };
    // The second pass checks that an existing file is replaced, not added to, and that the stored
    // settings stay the same.
    for (int run = 0; run < 2; ++run) {
        for (const Case& c : cases) {
            // 16 March: the promotion of item 1001 has ended.
            Result result = cli({"send", "--target", c.target, "--at", "2026-03-16T08:30"});
            EXPECT_EQ(result.code, 0) << c.target << result.err;
            EXPECT_EQ(result.out, "Data Export Completed\n");
            EXPECT_EQ(result.err, "");
            EXPECT_EQ(file(c.file), c.content) << c.target;
            IniFile settings(app.path() / "Scale.ini");
            // The send stores the full output path, joined with backslashes, under the model's
            // section.
            EXPECT_EQ(settings.readString(c.target, "TARGET_FILE", ""),
                      app.str() + "\\Data\\Scale\\" + c.file);
            // DEFAULT_TARGET follows the last model sent, so each case sees its own name there.
            EXPECT_EQ(settings.readString("GENERAL", "DEFAULT_TARGET", ""), c.target);
        }
    }
}

TEST_F(CliSend, ClockAndLogOptions) {
    withDatabase();
    // 15 March 23:59 still falls inside the promotion, so 29.9 gives 2990. With no --target the
    // default from Scale.ini, BIZERBA BC-815, is used. --log prints the source rows and then the
    // output lines, each group headed "# n".
    Result result = cli({"send", "--at", "2026-03-15T23:59", "--log"});
    EXPECT_EQ(result.code, 0);
    EXPECT_EQ(result.out, "Data Export Completed\n"
                          "# 1\n1001 BEEF  2990\n# 2\n1002 LAMB  0000\n"
                          "# 1\n1001,BEEF ,2990,W\n# 2\n1002,LAMB ,0000,W\n");
    EXPECT_EQ(file("BC815.txt"), "1001,BEEF ,2990,W\r\n1002,LAMB ,0000,W\r\n");
}

TEST_F(CliSend, OptionsReplaceTheStartUpValues) {
    withDatabase();
    std::string target = (app.path() / "Elsewhere.txt").string();
    // --changed-since takes dd/mm/yyyy; a source of TILLV10 with a source file name makes the send
    // store that name.
    Result result = cli({"send", "--source", "TILLV10", "--target", "BIZERBA BC-815",
                         "--target-file", target, "--source-file", "In.txt", "--changed-since",
                         "01/03/2026", "--at", "2026-03-16T00:00"});
    EXPECT_EQ(result.code, 0) << result.err;
    EXPECT_EQ(app.read("Elsewhere.txt"), "1001,BEEF ,3290,W\r\n1002,LAMB ,0000,W\r\n");
    IniFile settings(app.path() / "Scale.ini");
    // The source file is stored under the source's section and the target file under the model's
    // section.
    EXPECT_EQ(settings.readString("TILLV10", "SOURCE_FILE", ""), "In.txt");
    EXPECT_EQ(settings.readString("BIZERBA BC-815", "TARGET_FILE", ""), target);
}

TEST_F(CliSend, RefusalsAndErrorsAreWordedAsTheBoxesWordThem) {
    // Every case here is a refusal: exit code 1 and nothing on stdout, only the message on stderr.
    struct Case {
        const char* name;
        bool database;
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {"model refused",
         true,
         {"send", "--source", "BRAVUS", "--target", "ISHIDA BC-3000"},
         "Model No Supported !\n"},
        {"blank target", true, {"send", "--target", " "}, "No target model is selected\n"},
        {"no such model",
         true,
         {"send", "--target", "cas cl5000j"},
         "No scale model \"cas cl5000j\"\n"},
        {"export error",
         true,
         {"send", "--target", "SCALELINK PRO V3", "--target-file", ""},
         "Cannot create file \"\". No file name is given.\n"},
        {"alias missing", false, {"send"}, "No Alias : [POSAPP]\n"},
    };
    for (const Case& c : cases) {
        // The database is made once, on the first case that needs it, and shared by the later
        // cases.
        if (c.database && !db)
            withDatabase();
        if (!c.database)
            std::filesystem::remove(app.path() / "Alias.ini");
        Result result = cli(c.args);
        EXPECT_EQ(result.code, 1) << c.name;
        EXPECT_EQ(result.out, "") << c.name;
        EXPECT_EQ(result.err, c.err) << c.name;
    }
}

// "]" ends a section name in an INI file, so "A]B" is refused.
TEST_F(CliSend, SectionNamesThatCouldNeverBeReadBackAreRefusedBeforeAnythingIsStored) {
    withDatabase();
    std::string settings = app.read("Scale.ini");
    std::string file = (app.path() / "Scale.ini").string();
    std::string target = (app.path() / "Out.txt").string();
    struct Case {
        std::vector<std::string> args;
        std::string name;
    } cases[] = {
        {{"send", "--source", "A]B", "--source-file", "In.txt", "--target", "CAS CL5000J",
          "--target-file", target},
         "A]B"},
    };
    for (const Case& c : cases) {
        Result result = cli(c.args);
        EXPECT_EQ(result.code, 1) << c.name;
        EXPECT_EQ(result.err, "Cannot store the section name \"" + c.name + "\" in " + file +
                                  ", as \"]\" ends a section name.\n");
        // Scale.ini must be byte for byte unchanged and the target file absent, so the name is
        // checked before any write.
        EXPECT_EQ(app.read("Scale.ini"), settings) << c.name;
    }
    EXPECT_FALSE(std::filesystem::exists(target));
}

TEST_F(CliSend, UsageErrors) {
    // In order: an unknown option, an option with no value, an ISO date where dd/mm/yyyy is
    // wanted, 30 February, --at with a space in place of T, hour 24, and two options that convert
    // does not take.
    std::vector<std::vector<std::string>> cases = {
        {"send", "--bogus"},
        {"send", "--target"},
        {"send", "--changed-since", "2026-03-01"},
        {"send", "--changed-since", "30/02/2026"},
        {"send", "--at", "2026-03-01 10:00"},
        {"send", "--at", "2026-03-01T24:00"},
        {"convert", "--no-launch"},
        {"convert", "--at", "2026-03-01T10:00"},
    };
    for (const auto& args : cases) {
        Result result = cli(args);
        EXPECT_EQ(result.code, 2) << args[1];
        // One line that names the command.
        EXPECT_EQ(result.err.rfind("pondus-cli " + args[0] + ": ", 0), 0u) << result.err;
        // The only newline is the last character, so the message is exactly one line.
        EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
        EXPECT_EQ(result.out, "");
    }
    // No case may get as far as writing the default target's file.
    EXPECT_FALSE(std::filesystem::exists(app.path() / "Data" / "Scale" / "BC815.txt"));
}

// The window's single-instance lock keeps out a second window, not a send.
TEST_F(CliSend, ASendAndAConversionRunWhileAWindowIsOpen) {
    withDatabase();
    // This process holds the lock under the window's name while the commands run.
    std::unique_ptr<InstanceLock> lock = InstanceLock::acquire("POS_SCALE_BRIDGE");
    ASSERT_TRUE(lock);
    for (const char* command : {"send", "convert"}) {
        Result result = cli({command});
        EXPECT_EQ(result.err.find("Another instance"), std::string::npos) << result.err;
    }
    // The send still wrote its file while the lock was held.
    EXPECT_EQ(file("BC815.txt").substr(0, 5), "1001,");
    // A separate process also succeeds while this process holds the window's lock.
    EXPECT_EQ(runProgram(PONDUS_CLI, {"--app-dir", app.str(), "send"}), 0);
}

#ifndef _WIN32
// The lock's file stands in a folder that others may write to.
TEST_F(CliSend, SymbolicLinkAtTheAppFolderLocksNameIsAnErrorNamingIt) {
    withDatabase();
    const std::filesystem::path lockFile = app.path() / "Pondus.lock";
    const std::filesystem::path target = app.path() / "target";
    std::filesystem::remove(lockFile);
    // The lock's name now points at a path that does not exist yet.
    std::filesystem::create_symlink(target, lockFile);
    Result result = cli({"send"});
    EXPECT_EQ(result.code, 1);
    EXPECT_NE(result.err.find("The lock file " + lockFile.string() + " is a symbolic link"),
              std::string::npos)
        << result.err;
    // symlink_status shows that nothing was created at the link's target, not even a dangling
    // link.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(target)));
    EXPECT_FALSE(std::filesystem::exists(app.path() / "Data" / "Scale" / "BC815.txt"));
}
#endif

// With two items the bar reaches 50% after the first and 100% after the second; when stderr is not
// a terminal it stays empty.
TEST_F(CliSend, ProgressBarOnlyOnATerminal) {
    withDatabase();
    Result plain = cli({"send"});
    EXPECT_EQ(plain.err, "");
    Result terminal = cli({"send"}, true);
    EXPECT_EQ(terminal.code, 0);
    // The bar goes to stderr, so stdout holds only the completion line.
    EXPECT_NE(terminal.err.find("] 50%"), std::string::npos);
    EXPECT_NE(terminal.err.find("] 100%"), std::string::npos);
    EXPECT_EQ(terminal.out, "Data Export Completed\n");
}

TEST_F(CliSend, ConvertRunsTheTextConversion) {
    // The settings count 1-based columns: in "01123450199" the PLU is columns 3 to 7 ("12345") and
    // the price columns 8 to 11 ("0199"). The description starts at column 3 of the "09" row,
    // giving "APPLE RED". The "05" row is left out of the logged rows. TARGET_FIELD1 to 3 fill in
    // the A, B and C fields of the output.
    app.write("Scale.ini", "[GENERAL]\r\nDEFAULT_TARGET=ISHIDA BC-3000\r\n"
                           "[BRAVUS]\r\nSOURCE_STROW=01\r\nSOURCE_ENDROW=09\r\n"
                           "SOURCE_DIGITROW=2\r\nSOURCE_PLUS=3\r\nSOURCE_PLUL=5\r\n"
                           "SOURCE_PRICES=8\r\nSOURCE_PRICEL=4\r\nSOURCE_DESCS=3\r\n"
                           "SOURCE_DESCL=10\r\n"
                           "[ISHIDA BC-3000]\r\nTARGET_FIELD1=A\r\nTARGET_FIELD2=B\r\n"
                           "TARGET_FIELD3=C\r\n");
    app.write("Data/Scale/Scale.txt", "01123450199\r\n05 skipped\r\n09APPLE RED\r\n");
    std::string line = "12345,A,0199,0199,B,\"APPLE RED\",\"012345\",\"00000012345\",\"C\","
                       "\"\x1b"
                       "APPLE RED\"";
    Result result = cli({"convert", "--log"});
    EXPECT_EQ(result.code, 0) << result.err;
    EXPECT_EQ(result.out,
              "Data Export Completed\n# 1\n01123450199\n09APPLE RED\n# 1\n" + line + "\n");
    EXPECT_EQ(file("ScaleLink_Pro_V2.txt"), line + "\r\n");

    std::string target = (app.path() / "Out.txt").string();
    // The error ends with the system's own wording for a missing file, taken from missingFileText.
    result = cli({"convert", "--source-file", "Missing.txt", "--target-file", target});
    EXPECT_EQ(result.code, 1);
    EXPECT_EQ(result.err, "Cannot open file \"Missing.txt\". " + missingFileText() + ".\n");
}

TEST_F(CliSend, NoLaunchPrintsTheCommandLineInsteadOfStartingIt) {
    withDatabase();
    // --no-launch prints the driver command line in place of starting the driver.
    Result result = cli({"send", "--target", "ISHIDA ASTRA XT (DIRECT SEND)", "--no-launch"});
    EXPECT_EQ(result.code, 0) << result.err;
    EXPECT_EQ(result.out,
              app.str() + "\\IshidaDriver.exe -u -r -l -fplu -c " + app.str() +
                  "\\Log\\Temp\\SendPlu.txt ScaleSetup.txt Log\\Temp\\IshidaDrvLog.log\n");
    // The list file the driver would read is still written.
    EXPECT_TRUE(std::filesystem::exists(app.path() / "Log" / "Temp" / "SendPlu.txt"));
}

// The scale and list files are in place before the program is started; one
// that cannot be started ends the send as a failure that names it.
TEST_F(CliSend, ALinkProgramThatCannotBeStartedIsAFailure) {
    withDatabase();
    // The CAS list file is written under Scale/CAS, so that folder must exist; neither program
    // exists in the app folder.
    std::filesystem::create_directories(app.path() / "Scale" / "CAS");
    struct Case {
        const char* target;
        const char* program;
        const char* scaleFile;
    } cases[] = {
        {"CAS CL5000J", "\\Scale\\Cas\\CasLink.exe", "Scale/CAS/PLU-Down-CL5000J.txt"},
        {"ISHIDA ASTRA XT (DIRECT SEND)", "\\IshidaDriver.exe", "Log/Temp/SendPlu.txt"},
    };
    for (const Case& c : cases) {
        Result result = cli({"send", "--target", c.target});
        EXPECT_EQ(result.code, 1) << c.target;
        EXPECT_EQ(result.err, "Cannot start program " + app.str() + c.program + ": " +
                                  missingFileText() + ".\n");
        EXPECT_EQ(result.out, "");
        // The scale or list file holds CRLF lines even though the program could not start.
        EXPECT_NE(app.read(c.scaleFile).find("\r\n"), std::string::npos) << c.target;
    }
}

TEST_F(CliSend, AFullDiskIsAFailureAndLeavesTheEarlierFile) {
    // With no way to limit file sizes here, the test is skipped with the reason FileSizeLimit
    // gives.
    if (!FileSizeLimit::Available)
        GTEST_SKIP() << FileSizeLimit::Missing;
    withDatabase();
    addItems(300);
    app.write("Data/Scale/BC815.txt", "earlier\r\n");
    Result result;
    {
        // The braces end the limit before the test reads and checks files itself.
        FileSizeLimit limit(4096); // the scale file needs about 6,000 bytes
        result = cli({"send"});
    }
    EXPECT_EQ(result.code, 1);
    // The full disk also keeps the send history from being written: a warning
    // after the error, never a second failure.
    const std::string error =
        "Cannot write to file \"" + app.str() + "\\Data\\Scale\\BC815.txt\". File too large.\n";
    // Only the start is compared, because the warning about the send history follows the error.
    EXPECT_EQ(result.err.substr(0, error.size()), error);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(file("BC815.txt"), "earlier\r\n");
    // The earlier content is kept and no temporary file is left beside it.
    EXPECT_EQ(app.entries("Data/Scale"), std::vector<std::string>{"BC815.txt"});
}

namespace {

// Whether a send has written part of its file: the temporary file beside
// target holds lines already.
bool writingBeside(const std::filesystem::path& target) {
    // A temporary file is named after the target, a dot, something, then ".tmp".
    std::string prefix = target.filename().string() + ".";
    for (const auto& entry : std::filesystem::directory_iterator(target.parent_path())) {
        std::string name = entry.path().filename().string();
        std::error_code error;
        // The error_code form of file_size does not throw if a temporary file vanishes between
        // listing and sizing.
        if (name.starts_with(prefix) && name.ends_with(".tmp") &&
            std::filesystem::file_size(entry.path(), error) > 0)
            return true;
    }
    return false;
}

} // namespace

// A real pondus-cli, killed while it writes: the earlier scale file stays whole.
TEST_F(CliSend, ASendKilledPartWayLeavesTheEarlierScaleFileWhole) {
    withDatabase();
    // 20000 extra items keep the send writing long enough to be caught part way.
    addItems(20000);
    std::string earlier;
    for (int i = 0; i < 1000; ++i)
        earlier += std::to_string(i) + ",EARLIER,001250,W\r\n";
    std::filesystem::path target = app.write("Data/Scale/BC815.txt", earlier);

    RunningProgram send(PONDUS_CLI, {"--app-dir", app.str(), "send"});
    ASSERT_TRUE(send.started());

    // Paused first, the send cannot complete between the look and the kill.
    bool pausedWhileWriting = false;
    // The loop polls about every millisecond, up to 30000 times. The file is checked again after
    // the pause, because the send may have finished the file between the first look and the pause.
    for (int i = 0; i < 30000 && !pausedWhileWriting; ++i) {
        if (writingBeside(target)) {
            send.pause();
            pausedWhileWriting = writingBeside(target);
            break;
        }
        // If the send ends before it is seen writing, there is nothing left to kill.
        ASSERT_TRUE(send.running()) << "the send ended before it was killed";
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The kill comes before the assertions, so the process is stopped even when the test fails
    // below.
    bool killed = send.kill();
    ASSERT_TRUE(pausedWhileWriting) << "the send was not caught writing its file";
    EXPECT_TRUE(killed);
    // The target is unchanged, so a killed send leaves the earlier file whole.
    EXPECT_EQ(readFile(target), earlier);
}

TEST_F(CliSend, SeveralTargetsAreSentInTurnUnderOneLock) {
    withDatabase();
    Result result = cli({"send", "--target", "BIZERBA BC-815", "--target", "SCALELINK PRO V3",
                         "--at", "2026-03-16T08:30"});
    EXPECT_EQ(result.code, 0) << result.err;
    // With several targets each send prints its own completion line followed by "<model>:
    // completed".
    EXPECT_EQ(result.out, "Data Export Completed\nBIZERBA BC-815: completed\n"
                          "Data Export Completed\nSCALELINK PRO V3: completed\n");
    EXPECT_EQ(file("BC815.txt"), "1001,BEEF ,3290,W\r\n1002,LAMB ,0000,W\r\n");
    EXPECT_NE(file("ScaleLink_Pro_V3.txt").find("1002,,0000,"), std::string::npos);
}

TEST_F(CliSend, AFailingTargetDoesNotStopTheOthers) {
    withDatabase();
    // A width that is not a whole number fails the first send before its file.
    IniFile(app.path() / "Scale.ini").writeString("BIZERBA BC-815", "SOURCE_PLUL", "x");
    Result result = cli({"send", "--target", "BIZERBA BC-815", "--target", "SCALELINK PRO V3"});
    // One failed target is enough to make the exit code 1, even though the other target completed.
    EXPECT_EQ(result.code, 1);
    EXPECT_EQ(result.out, "BIZERBA BC-815: failed\n"
                          "Data Export Completed\nSCALELINK PRO V3: completed\n");
    EXPECT_EQ(result.err.substr(0, result.err.find('\n') + 1),
              "'x' is not a valid integer value.\n");
    // The bad width stops the first send before its file is created.
    EXPECT_FALSE(std::filesystem::exists(app.path() / "Data" / "Scale" / "BC815.txt"));
    EXPECT_TRUE(std::filesystem::exists(app.path() / "Data" / "Scale" / "ScaleLink_Pro_V3.txt"));
}

// The error as the window's box words it, then a line that says where: the
// item and its field, or the settings file, section and key. The send history
// keeps both.
TEST_F(CliSend, ErrorsNameWhereTheyHappened) {
    withDatabase();
    struct Case {
        std::function<void()> spoil;
        std::string error;
        std::string placeStart; // the settings file's name stands between
        std::string placeEnd;
    } cases[] = {
        {[&] { db->exec("UPDATE Mas_Stock_Price SET M_Price = 'abc' WHERE M_PluLinkID = 'L1';"); },
         "'abc' is not a valid floating point value.", "In item 1001, field M_PRICE", ""},
        {[&] {
             // The cases run in order on one database, so the second first undoes the first's bad
             // price.
             db->exec("UPDATE Mas_Stock_Price SET M_Price = 32.9 WHERE M_PluLinkID = 'L1';");
             IniFile(app.path() / "Scale.ini").writeString("BIZERBA BC-815", "SOURCE_PLUL", "x");
         },
         "'x' is not a valid integer value.", "In ",
         "Scale.ini, section [BIZERBA BC-815], key SOURCE_PLUL"},
    };
    for (const Case& c : cases) {
        c.spoil();
        Result result = cli({"send"});
        EXPECT_EQ(result.code, 1);
        // The place is what follows the error line and its newline.
        std::string place = result.err.substr(c.error.size() + 1);
        EXPECT_EQ(result.err.substr(0, c.error.size() + 1), c.error + "\n");
        EXPECT_TRUE(place.starts_with(c.placeStart) && place.ends_with(c.placeEnd + "\n")) << place;

        std::ostringstream out, err;
        // The history keeps the error and the place joined by one newline, without the final
        // newline.
        cli::run({"--app-dir", app.str(), "history", "--last", "1", "--json"}, out, err);
        EXPECT_EQ(nlohmann::json::parse(out.str())[0]["message"],
                  c.error + "\n" + place.substr(0, place.size() - 1));
    }
}

TEST_F(CliSend, ATargetFileOrAPreviewGoesWithOneTarget) {
    for (const char* option : {"--target-file", "--dry-run"}) {
        // A single target file or preview cannot apply to two targets, so this is a usage error
        // with code 2.
        std::vector<std::string> args{"send",     "--target",         "BIZERBA BC-815",
                                      "--target", "SCALELINK PRO V3", option};
        if (std::string(option) == "--target-file")
            args.push_back("Out.txt");
        Result result = cli(args);
        EXPECT_EQ(result.code, 2) << option;
        EXPECT_EQ(result.err.rfind(
                      std::string("pondus-cli send: ") + option + " goes with one --target\n", 0),
                  0u)
            << result.err;
    }
}
