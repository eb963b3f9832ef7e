#include "base/Sha256.h"
#include "cli/CliRun.h"
#include "cli/TwoItemAppFolder.h"
#include "data/Sqlite.h"
#include "platform/Paths.h"
#include "support/Process.h"
#include "support/StoreDatabase.h"
#include "support/TempFolder.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>

using namespace pondus;
using namespace pondus::test;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// An SQLite error becomes a non-fatal failure naming the statement, so the test goes on and shows
// what the edit broke.
void execSql(const fs::path& database, const std::string& sql) {
    try {
        pondus::sqlite::Database db(database, pondus::sqlite::Access::ReadWrite);
        db.exec(sql);
    } catch (const pondus::sqlite::Error& error) {
        ADD_FAILURE() << error.what() << " in: " << sql;
    }
}

// The two-item app folder on the engine under test, with the CAS link
// program stood in for and told how to behave by its standin.ini.
class LinkWait : public ::testing::TestWithParam<Engine> {
protected:
    TwoItemAppFolder folder{GetParam()};
    TempFolder& app = folder.app;

    LinkWait() { folder.installCasStandIn(); }
    Result cli(std::vector<std::string> args) { return runCliIn(app.path(), std::move(args)); }
    // Two CAS sends that differ in price; run 1 keeps the files of the first.
    void twoCasSends() {
        // The two sends use different prices, so the two runs' files differ and restoring run 1
        // changes what the scale holds.
        folder.db->exec("UPDATE Mas_Stock_Price SET M_Price = 32.9;");
        ASSERT_EQ(cli({"send", "--target", "CAS CL5000J"}).code, 0);
        folder.db->exec("UPDATE Mas_Stock_Price SET M_Price = 25;");
        ASSERT_EQ(cli({"send", "--target", "CAS CL5000J"}).code, 0);
    }
};

} // namespace

TEST_P(LinkWait, TheOutcomeOfTheLinkProgramDecidesTheExitStatusAndIsRecorded) {
    // code is the expected exit status, exitCode the recorded one (null while the program still
    // runs), and said text expected on err for a failure or on out for success.
    struct Case {
        const char* standIn;
        const char* wait;
        int code;
        json exitCode;
        bool stillRunning;
        json logLines;
        const char* said;
    } cases[] = {
        {"EXIT_CODE=3\r\nLOG_FILE=Scale\\CAS\\Link.log\r\nLOG_LINE=PLU 1001 refused\r\n"
         "LOG_LINE=scale offline\r\n",
         "10",
         1,
         3,
         false,
         {"PLU 1001 refused", "scale offline"},
         "The link program exited with status 3"},
        {"RUN_SECONDS=5\r\n", "1", 1, nullptr, true, json::array(),
         "The link program was still running after "},
        {"", "10", 0, 0, false, json::array(), "The link program exited with status 0"},
    };
    // The CAS link program keeps no log unless its section names one.
    ASSERT_EQ(cli({"config", "set", "CAS CL5000J", "TARGET_LOG_FILE", "Scale\\CAS\\Link.log"}).code,
              0);
    // Each case rewrites standin.ini whole, so no setting carries over from the case before.
    for (const Case& c : cases) {
        app.write("standin.ini", std::string("[STANDIN]\r\n") + c.standIn);
        Result result = cli({"send", "--target", "CAS CL5000J", "--wait-link", c.wait});
        EXPECT_EQ(result.code, c.code) << c.standIn << result.err;
        // A failing run reports on err and a successful one on out, so the text is looked for
        // where the exit code puts it.
        EXPECT_NE((c.code ? result.err : result.out).find(c.said), std::string::npos)
            << result.out << result.err;
        // Entry 0 is the newest, the send just made. seconds is a number even when the program was
        // still running.
        json link = historyOf(app.path())[0]["link_program"];
        EXPECT_EQ(link["started"], true);
        EXPECT_EQ(link["exit_code"], c.exitCode) << c.standIn;
        EXPECT_EQ(link["still_running"], c.stillRunning) << c.standIn;
        EXPECT_EQ(link["log_lines"], c.logLines) << c.standIn;
        EXPECT_TRUE(link["seconds"].is_number());
    }
}

TEST_P(LinkWait, WithoutWaitingNothingIsSaidOfTheOutcome) {
    app.write("standin.ini", "[STANDIN]\r\nEXIT_CODE=3\r\n");
    Result result = cli({"send", "--target", "CAS CL5000J", "--no-launch"});
    EXPECT_EQ(result.code, 0) << result.err;
    json link = historyOf(app.path())[0]["link_program"];
    // With --no-launch nothing is waited for, so exit_code and seconds are null and still_running
    // is false.
    EXPECT_EQ(link["exit_code"], nullptr);
    EXPECT_EQ(link["seconds"], nullptr);
    EXPECT_EQ(link["still_running"], false);
    // Asking to wait for a program that is not launched exits with 2, not with the 1 of a failed
    // run.
    EXPECT_EQ(cli({"send", "--target", "CAS CL5000J", "--no-launch", "--wait-link", "1"}).code, 2);
}

// BIZERBA BC-815 starts no link program, so the check of the two-item folder is clean.
TEST_P(LinkWait, TheGuardRefusesAJumpedPriceAndAnEmptyStockAndLeavesTheFiles) {
    // The first guarded send has no earlier send to compare with. The second shows that an
    // unchanged store passes the guard.
    ASSERT_EQ(cli({"send", "--guard"}).code, 0);
    const std::string sent = app.read("Data/Scale/BC815.txt");
    EXPECT_EQ(cli({"send", "--guard"}).code, 0) << "a clean send goes through";

    struct Case {
        const char* change;
        const char* kinds;
    } cases[] = {
        {"UPDATE Mas_Stock_Price SET M_Price = 59.22, M_DiscPrice = 59.22", "price-jump (1)"},
        {"DELETE FROM Mas_Stock_Price;\nDELETE FROM Mas_Stock_Weight;\nDELETE FROM Mas_Stock",
         "empty-send (1)"},
    };
    // The cases run in order on the same store. The deletions empty the stock whatever the first
    // case left.
    for (const Case& c : cases) {
        folder.db->exec(std::string(c.change) + ";");
        Result result = cli({"send", "--guard"});
        EXPECT_EQ(result.code, 1) << c.change;
        EXPECT_NE(result.err.find(c.kinds), std::string::npos) << result.err;
        // A refused send leaves the earlier file on the scale byte for byte.
        EXPECT_EQ(app.read("Data/Scale/BC815.txt"), sent) << c.change;
        json entry = historyOf(app.path())[0];
        EXPECT_EQ(entry["outcome"], "refused");
        EXPECT_NE(entry["message"].get<std::string>().find(c.kinds), std::string::npos);
    }
    // The same target without the guard goes out as before.
    EXPECT_EQ(cli({"send"}).code, 0);
}

// A CAS send switches in two files; a kept run that names one of them, or
// whose recorded and kept files differ in number, is damaged, and putting it
// back would leave the scale a pair that no send wrote.
TEST_P(LinkWait, AKeptRunWithoutTheWholePairIsRefusedAsDamagedAndNothingIsSwitched) {
    // Three damages: both rows for position 1 gone, only the recorded one gone, or only the kept
    // one gone.
    const char* damages[] = {
        "DELETE FROM RunFiles WHERE RunId = 1 AND Position = 1;"
        " DELETE FROM KeptFiles WHERE RunId = 1 AND Position = 1;",
        "DELETE FROM RunFiles WHERE RunId = 1 AND Position = 1;",
        "DELETE FROM KeptFiles WHERE RunId = 1 AND Position = 1;",
    };
    const fs::path history = app.path() / "Log" / "History.db";
    twoCasSends();
    const fs::path intact = folder.temp.path() / "History.db";
    // The intact history is copied once and put back before each damage, so each case damages a
    // whole entry. Without this, later cases would find position 1 already deleted and the earlier
    // case's refused entry.
    fs::copy_file(history, intact);
    for (const char* damage : damages) {
        fs::copy_file(intact, history, fs::copy_options::overwrite_existing);
        execSql(history, damage);
        const std::string scale = app.read("Scale/CAS/PLU-Down-CL5000J.txt");
        const std::string list = app.read("Scale/CAS/Plu-Down2-CL5000J.txt");
        // Names run 1 explicitly, the run kept from the first send.
        Result result = cli({"restore", "--target", "CAS CL5000J", "--run", "1"});
        EXPECT_EQ(result.code, 1) << damage;
        EXPECT_NE(result.err.find("Run 1 cannot be restored to CAS CL5000J: its entry in the send"
                                  " history is damaged"),
                  std::string::npos)
            << damage << result.err;
        // Nothing reaches out, and both scale files keep what the second send wrote, so no half of
        // the pair was switched.
        EXPECT_EQ(result.out, "") << damage;
        EXPECT_EQ(app.read("Scale/CAS/PLU-Down-CL5000J.txt"), scale) << damage;
        EXPECT_EQ(app.read("Scale/CAS/Plu-Down2-CL5000J.txt"), list) << damage;
        EXPECT_EQ(historyOf(app.path())[0]["outcome"], "refused") << damage;
    }
}

// The old run recorded its link program by an absolute name in the folder it
// ran in; a copy of the folder, or the folder moved, starts its own program.
TEST_P(LinkWait, ARestoreStartsTheLinkProgramOfTheFolderItRunsIn) {
    // Files named relative to the app folder go where the folder goes.
    ASSERT_EQ(
        cli({"config", "set", "CAS CL5000J", "TARGET_FILE", "Scale\\CAS\\PLU-Down-CL5000J.txt"})
            .code,
        0);
    // twoCasSends runs after TARGET_FILE is relative, so the kept runs name their file relative to
    // the app folder.
    twoCasSends();
    const fs::path elsewhere = folder.temp.path() / "elsewhere";
    const fs::path program = app.path() / "Scale" / "CAS" / "CasLink.exe";
    const fs::path aside = folder.temp.path() / "CasLink.exe";
    // The copy comes first: it is removed and the program put back before the folder is moved, so
    // both cases start from the same layout.
    for (bool copied : {true, false}) {
        const char* how = copied ? "copied" : "moved";
        // A copy without the first folder's program: only the program that the
        // settings name in the second folder starts.
        if (copied) {
            fs::copy(app.path(), elsewhere, fs::copy_options::recursive);
            // With the first folder's program moved aside, a successful restore can only have
            // started the copy's own program.
            fs::rename(program, aside);
        } else {
            fs::rename(app.path(), elsewhere);
        }
        Result result = runCliIn(
            elsewhere, {"restore", "--target", "CAS CL5000J", "--run", "1", "--wait-link", "20"});
        EXPECT_EQ(result.code, 0) << how << result.err;
        json link = historyOf(elsewhere)[0]["link_program"];
        // The recorded program lies under the folder the restore ran in, not the absolute path the
        // old run recorded.
        EXPECT_TRUE(link["program"].get<std::string>().starts_with(elsewhere.string()))
            << how << link;
        EXPECT_EQ(link["exit_code"], 0) << how;
        // Undoes the copy or the move, so the fixture's folder is back where its destructor
        // expects it.
        if (copied) {
            fs::remove_all(elsewhere);
            fs::rename(aside, program);
        } else {
            fs::rename(elsewhere, app.path());
        }
    }
}

// Test names end with the engine's name from engineName, one instance for SQLite and one for
// Firebird.
INSTANTIATE_TEST_SUITE_P(Engines, LinkWait, ::testing::Values(Engine::Sqlite, Engine::Firebird),
                         [](const auto& param) { return engineName(param.param); });

namespace {

// The demo app folder: every model's settings, an SQLite store database and
// the link-program stand-ins; the single-instance lock in a temporary folder
// of the test's own, so that tests running at the same time do not meet.
class Restore : public ::testing::Test {
protected:
    TempFolder temp;
    fs::path app = temp.path() / "demo";
    // Read when the fixture is built, before SetUp points TMPDIR at the test's folder.
    std::string savedTmpdir = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";

    void SetUp() override {
        setEnvironment("TMPDIR", temp.str().c_str());
        ASSERT_EQ(runProgram(PONDUS_MAKE_DEMO, {app.string()}), 0);
    }
    void TearDown() override {
        // Puts back the saved TMPDIR, or unsets it when it was unset or empty.
        setEnvironment("TMPDIR", savedTmpdir.empty() ? nullptr : savedTmpdir.c_str());
    }
    Result cli(std::vector<std::string> args) { return runCliIn(app, std::move(args)); }
    // Adding 1 to every price makes the next send's files differ from the previous one's, so a
    // restore has something to change.
    void raisePrices() {
        execSql(app / "Data" / "Pos" / "tillv10.db",
                "UPDATE Mas_Stock_Price SET M_Price = M_Price + 1;");
    }
    // The SHA-256 of each file of the newest run, as it is on disk now.
    static std::vector<std::string> onDisk(const json& entry, const fs::path& app) {
        std::vector<std::string> digests;
        for (const json& file : entry["files"]) {
            std::string name = file["name"];
            // A name is joined to the app folder only if it is relative and does not already start
            // with the folder's path. For example, Data\Scale\BC815.txt is read under app, while
            // an absolute name is read as it stands.
            bool relative = fs::path(name).is_relative() && !name.starts_with(app.string());
            digests.push_back(
                sha256Hex(readFile(resolveName(relative ? joinName(app.string(), name) : name))));
        }
        return digests;
    }
    // Digests come in the entry's file order, the order onDisk reads, so the two vectors compare
    // position by position.
    static std::vector<std::string> recorded(const json& entry) {
        std::vector<std::string> digests;
        for (const json& file : entry["files"])
            digests.push_back(file["sha256"]);
        return digests;
    }
};

} // namespace

TEST_F(Restore, EachModelGetsBackTheFilesOfTheSendBeforeTheLast) {
    // All nine targets share one demo folder and one history. Each pass reads entry 0, the newest,
    // right after its own runs.
    for (const char* target :
         {"ISHIDA BC-3000", "BIZERBA BC-815", "SCALELINK PRO V3", "SCALELINK PRO V31I",
          "ISHIDA ASTRA XT (DIRECT SEND)", "ISHIDA BC4000 (DIRECT SEND)", "CAS CL5000J",
          "CAS CL5500J", "CAS CL5200J"}) {
        SCOPED_TRACE(target);
        Result first = cli({"send", "--target", target, "--wait-link", "20"});
        ASSERT_EQ(first.code, 0) << first.err;
        json sendA = historyOf(app)[0];
        raisePrices();
        ASSERT_EQ(cli({"send", "--target", target, "--wait-link", "20"}).code, 0);

        // Without --run, the restore is expected to put back the send before the last, sendA here.
        Result result = cli({"restore", "--target", target, "--wait-link", "20"});
        ASSERT_EQ(result.code, 0) << result.err;
        json restored = historyOf(app)[0];
        EXPECT_EQ(restored["outcome"], "restored");
        EXPECT_EQ(restored["restored_from"], sendA["run"]);
        EXPECT_EQ(recorded(restored), recorded(sendA));
        // What is on disk now hashes to what sendA recorded, not merely what the restore entry
        // claims.
        EXPECT_EQ(onDisk(restored, app), recorded(sendA));
        // Only models that start a link program record one. Those must have started it again and
        // seen exit status 0.
        EXPECT_EQ(restored["link_program"].is_null(), sendA["link_program"].is_null());
        if (!restored["link_program"].is_null()) {
            EXPECT_EQ(restored["link_program"]["started"], true);
            EXPECT_EQ(restored["link_program"]["exit_code"], 0);
        }
    }
}

TEST_F(Restore, AKeptCopyThatWasAlteredRefusesTheRestore) {
    const char* target = "BIZERBA BC-815";
    Result sendA = cli({"send", "--target", target});
    ASSERT_EQ(sendA.code, 0) << sendA.err;
    raisePrices();
    ASSERT_EQ(cli({"send", "--target", target}).code, 0);
    json sendB = historyOf(app)[0];
    // The dry-run preview lists changed items, showing the restore would alter the scale before
    // the kept copy is tampered with.
    Result preview = cli({"restore", "--target", target, "--dry-run", "--json"});
    ASSERT_EQ(preview.code, 0) << preview.err;
    EXPECT_FALSE(json::parse(preview.out)["changed"].empty());

    // The copy of the later send's file stands in for the earlier one's.
    execSql(app / "Log" / "History.db",
            "UPDATE KeptFiles SET Packed = (SELECT Packed FROM KeptFiles WHERE RunId = " +
                std::to_string(sendB["run"].get<int>()) + ") WHERE RunId < " +
                std::to_string(sendB["run"].get<int>()) + ";");
    Result result = cli({"restore", "--target", target});
    EXPECT_EQ(result.code, 1);
    EXPECT_NE(result.err.find("the restore is refused"), std::string::npos) << result.err;
    // The refusal leaves sendB's files on disk exactly as sendB recorded them.
    EXPECT_EQ(onDisk(sendB, app), recorded(sendB));
    EXPECT_EQ(historyOf(app)[0]["outcome"], "refused");
}

TEST_F(Restore, RunsWhoseFilesAreNotKeptAreRefusedWithTheReason) {
    // With HISTORY_KEEP_SENDS at 1, after three sends only the newest run keeps its files. Runs 1
    // and 2 stay in the history without them.
    ASSERT_EQ(cli({"config", "set", "GENERAL", "HISTORY_KEEP_SENDS", "1"}).code, 0);
    const char* target = "BIZERBA BC-815";
    for (int send = 0; send < 3; ++send)
        ASSERT_EQ(cli({"send", "--target", target}).code, 0);
    struct Case {
        std::vector<std::string> args;
        const char* said;
    } cases[] = {
        {{"--run", "1"},
         "Run 1 cannot be restored to BIZERBA BC-815: its files are no longer kept"},
        {{}, "its files are no longer kept"},
        {{"--run", "99"}, "the send history has no such run"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"restore", "--target", target};
        args.insert(args.end(), c.args.begin(), c.args.end());
        Result result = cli(args);
        EXPECT_EQ(result.code, 1);
        EXPECT_NE(result.err.find(c.said), std::string::npos) << result.err;
    }
}
