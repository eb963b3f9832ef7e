/*
 * Tests the send history the command-line tool keeps. Each `send` adds an entry that `history
 * --json` lists newest first, and `send --dry-run` compares the current items against the files of
 * the last recorded send without writing anything. The CliHistory fixture builds a
 * TwoItemAppFolder on one store database engine, SQLite or Firebird, and prefixes every command
 * with --app-dir. Tests change the store with db->exec between runs to cause price, date and
 * weight changes, and use listing() to prove that a dry run left every file as it was. The
 * CliHistoryUsage tests call cli::run directly with string streams and need no store database.
 */
#include "base/Sha256.h"
#include "cli/CliRun.h"
#include "cli/TwoItemAppFolder.h"
#include "shell/History.h"
#include "support/Process.h"
#include "support/StoreDatabase.h"
#include "support/SystemText.h"
#include "support/TempFolder.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

using namespace pondus;
using namespace pondus::test;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// The two-item app folder on the engine under test.
class CliHistory : public ::testing::TestWithParam<Engine> {
protected:
    // Members are initialised in declaration order. folder must therefore come first, since app
    // and db are references into it.
    TwoItemAppFolder folder{GetParam()};
    TempFolder& app = folder.app;
    std::unique_ptr<StoreDatabase>& db = folder.db;

    Result cli(std::vector<std::string> args) {
        args.insert(args.begin(), {"--app-dir", app.str()});
        return runCli(args);
    }
    // Requires exit 0, reporting stderr if not, and parses stdout as the JSON array of entries.
    json history(std::vector<std::string> args = {}) {
        args.insert(args.begin(), {"history", "--json"});
        Result result = cli(args);
        EXPECT_EQ(result.code, 0) << result.err;
        return json::parse(result.out);
    }

    // Every file under the app folder with its size and SHA-256, but for the
    // Firebird store database: the embedded engine writes its header page on
    // every attach, whoever reads it.
    std::map<std::string, std::string> listing() const {
        // Keys are paths relative to the app folder, and values are "size hash". Two listings
        // therefore compare equal only if no file was added, removed or changed.
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(app.path()))
            if (entry.is_regular_file() && entry.path().extension() != ".fdb") {
                std::string bytes = readFile(entry.path());
                files[fs::relative(entry.path(), app.path()).string()] =
                    std::to_string(bytes.size()) + " " + sha256Hex(bytes);
            }
        return files;
    }
};

// The expected export of the two items: two 19-byte CRLF lines, which gives the 38 bytes checked
// below.
std::string bc815File() {
    return "1001,BEEF ,3290,W\r\n1002,LAMB ,0000,W\r\n";
}

} // namespace

TEST_P(CliHistory, ASendIsOneCompletedEntryWithTheHashOfItsFile) {
    ASSERT_EQ(cli({"send"}).code, 0);
    ASSERT_EQ(app.read("Data/Scale/BC815.txt"), bc815File());

    json entries = history();
    ASSERT_EQ(entries.size(), 1u);
    const json& entry = entries[0];
    EXPECT_EQ(entry["outcome"], "completed");
    EXPECT_EQ(entry["message"], "Data Export Completed");
    EXPECT_EQ(entry["source"], "TILLV10");
    EXPECT_EQ(entry["target"], "BIZERBA BC-815");
    EXPECT_EQ(entry["records"], 2);
    // Both fields are null because this send took no --changed-since and started no link program.
    EXPECT_TRUE(entry["changed_since"].is_null());
    EXPECT_TRUE(entry["link_program"].is_null());
    // The timestamp has second precision and no zone, so it is always 19 characters. Strings of
    // that one format compare in time order.
    EXPECT_EQ(entry["started"].get<std::string>().size(), 19u); // 2026-03-16T08:30:12
    EXPECT_LE(entry["started"], entry["finished"]);
    // The name goes in as a value: a Windows folder holds backslashes.
    EXPECT_EQ(entry["files"], json::array({json{{"name", app.str() + "\\Data\\Scale\\BC815.txt"},
                                                {"bytes", 38},
                                                {"sha256", sha256Hex(bc815File())}}}));
}

TEST_P(CliHistory, ADryRunShowsThePriceChangeAndTouchesNothing) {
    ASSERT_EQ(cli({"send"}).code, 0);
    std::string baseline = history()[0]["started"];
    // The stored price 25 shows up in the comparison as "2500", against the "3290" that was sent.
    db->exec("UPDATE Mas_Stock_Price SET M_Price = 25 WHERE M_PluLinkID = 'L1';");
    std::map<std::string, std::string> before = listing();

    Result result = cli({"send", "--dry-run", "--json"});
    EXPECT_EQ(result.code, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(json::parse(result.out), json::parse(R"({"target": "BIZERBA BC-815", "baseline": ")" +
                                                   baseline + R"(", "records": 2,
        "added": [], "removed": [],
        "changed": [{"plu": "1001", "field": "price", "old": "3290", "new": "2500"}]})"));
    // Neither JSON output nor, below, text output changes a file or adds a history entry.
    EXPECT_EQ(listing(), before);
    EXPECT_EQ(history().size(), 1u);

    result = cli({"send", "--dry-run"});
    // The text form gives a header naming the baseline, then one line per change.
    EXPECT_EQ(result.out, "Dry run of BIZERBA BC-815: 2 records, compared with the send of " +
                              baseline + "\nchanged 1001 price: 3290 -> 2500\n");
    EXPECT_EQ(listing(), before);
}

// With no earlier send the baseline is null and every item counts as added. Descriptions are
// compared trimmed: "BEEF", where the file holds "BEEF ".
TEST_P(CliHistory, ADryRunWithoutAnEarlierSendAddsEveryItem) {
    std::map<std::string, std::string> before = listing();
    Result result = cli({"send", "--dry-run", "--json"});
    EXPECT_EQ(result.code, 0) << result.err;
    EXPECT_EQ(json::parse(result.out), json::parse(R"({"target": "BIZERBA BC-815",
        "baseline": null, "records": 2,
        "added": [{"plu": "1001", "description": "BEEF", "price": "3290"},
                  {"plu": "1002", "description": "LAMB", "price": "0000"}],
        "removed": [], "changed": []})"));
    EXPECT_EQ(listing(), before);
}

// The BRAVUS source is refused for this target. The dry run exits 1 with the same message as a
// real send and prints nothing to stdout.
TEST_P(CliHistory, ADryRunThatWouldFailExitsAsTheSendWould) {
    std::map<std::string, std::string> before = listing();
    Result result = cli({"send", "--dry-run", "--target", "BIZERBA BC-815", "--source", "BRAVUS"});
    EXPECT_EQ(result.code, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "Model No Supported !\n");
    EXPECT_EQ(listing(), before);
}

TEST_P(CliHistory, ChangedSinceLastTakesTheDateOfTheLastCompletedSend) {
    Result first = cli({"send", "--changed-since", "last", "--log"});
    EXPECT_EQ(first.code, 0) << first.err;
    // With no completed send in the history, the first line says every item goes out, and the
    // --log output lists item 1002.
    EXPECT_EQ(first.out.substr(0, first.out.find('\n') + 1),
              "No completed send of BIZERBA BC-815 in the send history: every item goes out\n");
    EXPECT_NE(first.out.find("1002 LAMB"), std::string::npos);

    ASSERT_EQ(cli({"send", "--target", "BIZERBA BC-815", "--changed-since", "last"}).code, 0);
    json entries = history();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_TRUE(entries[1]["changed_since"].is_null());
    // entries[0] is the newer run. Its changed_since is the date part, the first 10 characters, of
    // the older run's start.
    EXPECT_EQ(entries[0]["changed_since"], entries[1]["started"].get<std::string>().substr(0, 10));
}

// The first pass sends no records and the second sends one. After each pass the dry run still
// finds no differences, so a changes-only send leaves the baseline as the full set of items the
// scale holds, not just the records sent.
TEST_P(CliHistory, ASendOfTheChangesKeepsWhatTheScaleHoldsForTheDryRun) {
    const std::vector<std::string> send = {"send", "--target", "CAS CL5000J", "--no-launch"};
    ASSERT_EQ(cli(send).code, 0);
    std::vector<std::string> changes = send;
    changes.insert(changes.end(), {"--changed-since", "last"});
    // No item changed since, then one: the items left out are still on the scale.
    for (int changed : {0, 1}) {
        if (changed)
            db->exec("UPDATE Mas_Stock SET M_Update = '2099-01-01 00:00:00'"
                     " WHERE M_PluLinkID = 'L1';\n"
                     "UPDATE Mas_Stock_Price SET M_Price = 25 WHERE M_PluLinkID = 'L1';");
        ASSERT_EQ(cli(changes).code, 0);
        json run = history()[0];
        ASSERT_EQ(run["records"], changed);

        Result preview = cli({"send", "--target", "CAS CL5000J", "--dry-run", "--json"});
        ASSERT_EQ(preview.code, 0) << preview.err;
        json dryRun = json::parse(preview.out);
        EXPECT_EQ(dryRun["baseline"], run["started"]);
        EXPECT_EQ(dryRun["added"], json::array()) << changed;
        EXPECT_EQ(dryRun["removed"], json::array()) << changed;
        EXPECT_EQ(dryRun["changed"], json::array()) << changed;
    }
}

// Each case exits 1 and is recorded with no records and no files. Target names are matched with
// their letter case, so "cas cl5000j" is refused.
TEST_P(CliHistory, RefusedAndFailedSendsAreRecordedWithTheirMessage) {
    struct Case {
        std::vector<std::string> args;
        const char* outcome;
        const char* message;
    } cases[] = {
        {{"send", "--source", "BRAVUS", "--target", "BIZERBA BC-815"},
         "refused",
         "Model No Supported !"},
        {{"send", "--target", "cas cl5000j"}, "refused", "No scale model \"cas cl5000j\""},
        {{"send", "--target-file", ""}, "error", "Cannot create file \"\". No file name is given."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cli(c.args).code, 1);
        // `--last 1` gives only the newest entry.
        json entry = history({"--last", "1"})[0];
        EXPECT_EQ(entry["outcome"], c.outcome);
        EXPECT_EQ(entry["message"], c.message);
        EXPECT_EQ(entry["records"], 0);
        EXPECT_EQ(entry["files"], json::array());
    }
    // Neither leaves records for a dry run to compare against.
    Result dryRun = cli({"send", "--dry-run", "--json"});
    EXPECT_TRUE(json::parse(dryRun.out)["baseline"].is_null());
}

// A History.db that is not a database only produces a warning on stderr. The send still exits 0
// and writes its export.
TEST_P(CliHistory, ADamagedHistoryDoesNotFailTheSend) {
    app.write("Log/History.db", "this is no database, only a damaged file of some length....");
    Result result = cli({"send"});
    EXPECT_EQ(result.code, 0);
    EXPECT_EQ(result.out, "Data Export Completed\n");
    EXPECT_NE(result.err.find("is damaged"), std::string::npos) << result.err;
    EXPECT_EQ(app.read("Data/Scale/BC815.txt"), bc815File());

    // The damaged file is kept aside; the send is the first run of a new history.
    result = cli({"send"});
    EXPECT_EQ(result.err, "");
    // Two entries: the send above and this one, both in the new history that replaced the damaged
    // file.
    EXPECT_EQ(history().size(), 2u);
    int aside = 0;
    for (const auto& entry : fs::directory_iterator(app.path() / "Log"))
        aside += entry.path().filename().string().starts_with("History.damaged-");
    EXPECT_EQ(aside, 1);
}

TEST_P(CliHistory, TheLinkProgramAndBothFilesOfADirectSend) {
    Result result = cli({"send", "--target", "CAS CL5000J", "--no-launch"});
    ASSERT_EQ(result.code, 0) << result.err;
    json entry = history()[0];
    // With --no-launch the program is recorded but not started, so its exit code, duration and
    // process id are null.
    EXPECT_EQ(entry["link_program"], json({{"program", app.str() + "\\Scale\\Cas\\CasLink.exe"},
                                           {"parameters", ""},
                                           {"started", false},
                                           {"exit_code", nullptr},
                                           {"seconds", nullptr},
                                           {"still_running", false},
                                           {"process_id", nullptr},
                                           {"log_lines", json::array()}}));
    ASSERT_EQ(entry["files"].size(), 2u);
    EXPECT_EQ(entry["files"][0]["name"], app.str() + "\\Scale\\CAS\\PLU-Down-CL5000J.txt");
    // The second file is recorded by the relative name the send used, not by an absolute path.
    EXPECT_EQ(entry["files"][1]["name"], "Scale\\Cas\\Plu-Down2-CL5000J.txt");
    EXPECT_EQ(entry["files"][1]["sha256"], sha256Hex(app.read("Scale/CAS/Plu-Down2-CL5000J.txt")));

    // The sales mode went out with the records: a fixed-price item that loses
    // its weight status shows as a change of sales mode and shelf life.
    db->exec("DELETE FROM Mas_Stock_Weight;");
    Result preview = cli({"send", "--target", "CAS CL5000J", "--dry-run", "--json"});
    ASSERT_EQ(preview.code, 0) << preview.err;
    EXPECT_EQ(json::parse(preview.out)["changed"], json::parse(R"([
        {"plu": "1002", "field": "sales_mode", "old": "1", "new": "0"},
        {"plu": "1002", "field": "shelf_life", "old": "5", "new": "0"}])"));
}

TEST_P(CliHistory, TheTableAndTheFilters) {
    ASSERT_EQ(cli({"send"}).code, 0);
    ASSERT_EQ(cli({"send", "--target", "CAS CL5000J", "--no-launch"}).code, 0);
    EXPECT_EQ(history().size(), 2u);
    EXPECT_EQ(history({"--last", "1"})[0]["target"], "CAS CL5000J");
    json bizerba = history({"--target", "BIZERBA BC-815"});
    ASSERT_EQ(bizerba.size(), 1u);
    EXPECT_EQ(bizerba[0]["target"], "BIZERBA BC-815");

    Result table = cli({"history"});
    EXPECT_EQ(table.code, 0);
    std::istringstream lines(table.out);
    std::string header, newest, oldest;
    std::getline(lines, header);
    std::getline(lines, newest);
    std::getline(lines, oldest);
    // The table has fixed-width columns. The header, then the newest run, then the oldest.
    EXPECT_EQ(header.substr(0, 49), "  Run  Started              Outcome     Records  ");
    // The run number is right-aligned in five characters and followed by two spaces.
    EXPECT_EQ(newest.substr(0, 7), "    2  ");
    EXPECT_NE(newest.find("completed         2  CAS CL5000J"), std::string::npos) << newest;
    EXPECT_NE(oldest.find("BIZERBA BC-815"), std::string::npos) << oldest;
}

// Every TEST_P runs once per engine, and engineName labels each instance.
INSTANTIATE_TEST_SUITE_P(Engines, CliHistory, ::testing::Values(Engine::Sqlite, Engine::Firebird),
                         [](const auto& param) { return engineName(param.param); });

TEST(CliHistoryUsage, ADamagedHistoryIsMovedAsideAndShownEmpty) {
    TempFolder app;
    app.write("Log/History.db", "this is no database, only a damaged file of some length....");
    std::ostringstream out, err;
    EXPECT_EQ(cli::run({"--app-dir", app.str(), "history"}, out, err), 0);
    EXPECT_EQ(out.str(), "The send history is empty\n");
    // A find result of 0 means the message starts with this text. The reason in parentheses is the
    // error text of the store that rejected the file.
    EXPECT_EQ(err.str().find("The send history " + historyFileName(app.str()) +
                             " is damaged (file is not a database); it was moved to "),
              0u)
        << err.str();
    // The moved copy is the only entry left in Log, and its name must appear in the warning.
    std::vector<std::string> copy = app.entries("Log");
    ASSERT_EQ(copy.size(), 1u);
    EXPECT_NE(err.str().find(copy[0]), std::string::npos) << err.str();

    // The next reader finds no history.
    std::ostringstream againOut, againErr;
    EXPECT_EQ(cli::run({"--app-dir", app.str(), "history"}, againOut, againErr), 0);
    EXPECT_EQ(againOut.str(), "The send history is empty\n");
    EXPECT_EQ(againErr.str(), "");
}

TEST(CliHistoryUsage, EmptyHistoryAndUsageErrors) {
    TempFolder app;
    std::ostringstream out, err;
    EXPECT_EQ(cli::run({"--app-dir", app.str(), "history"}, out, err), 0);
    EXPECT_EQ(out.str(), "The send history is empty\n");
    // Reading an empty history does not create the Log folder.
    EXPECT_FALSE(fs::exists(app.path() / "Log"));

    // Each case must exit 2. This covers a zero or non-numeric count, an unknown option, an option
    // missing its value, `--json` on a send that is not a dry run, and a --changed-since value
    // other than "last".
    std::vector<std::vector<std::string>> cases = {
        {"history", "--last", "0"}, {"history", "--last", "x"},
        {"history", "--bogus"},     {"history", "--target"},
        {"send", "--json"},         {"send", "--changed-since", "latest"},
    };
    for (const auto& args : cases) {
        std::vector<std::string> all{"--app-dir", app.str()};
        all.insert(all.end(), args.begin(), args.end());
        std::ostringstream usageOut, usageErr;
        EXPECT_EQ(cli::run(all, usageOut, usageErr), 2) << args[1];
        // rfind with position 0 only checks whether stderr starts with "pondus-cli <command>: ".
        EXPECT_EQ(usageErr.str().rfind("pondus-cli " + args[0] + ": ", 0), 0u) << usageErr.str();
    }
}

// The files are in place before the link program is started: a program that
// cannot be started fails the send, and the files it leaves on the scale's
// side are recorded, and are what the next dry run compares against.
TEST_P(CliHistory, FilesSwitchedInAreRecordedWhenTheLinkProgramCannotStart) {
    // Without --no-launch the send tries to start CasLink.exe. That file does not exist in the app
    // folder, so the send fails after writing its files.
    EXPECT_EQ(cli({"send", "--target", "CAS CL5000J"}).code, 1);
    json entry = history({"--last", "1"})[0];
    EXPECT_EQ(entry["outcome"], "error");
    EXPECT_EQ(entry["message"], "Cannot start program " + app.str() +
                                    "\\Scale\\Cas\\CasLink.exe: " + missingFileText() + ".");
    ASSERT_EQ(entry["files"].size(), 2u);
    EXPECT_EQ(entry["files"][0]["sha256"], sha256Hex(app.read("Scale/CAS/PLU-Down-CL5000J.txt")));
    EXPECT_EQ(entry["files"][1]["sha256"], sha256Hex(app.read("Scale/CAS/Plu-Down2-CL5000J.txt")));

    Result preview = cli({"send", "--target", "CAS CL5000J", "--dry-run", "--json"});
    ASSERT_EQ(preview.code, 0) << preview.err;
    // The failed send still became the baseline, because its files were recorded.
    EXPECT_EQ(json::parse(preview.out)["baseline"], entry["started"]);
    EXPECT_EQ(json::parse(preview.out)["added"], json::array());
}

// Only item L1 is newer than the last send, so the preview holds one record. Items left out of a
// changes-only send are not reported as removed.
TEST_P(CliHistory, ADryRunOfTheChangesRemovesNothing) {
    ASSERT_EQ(cli({"send", "--target", "CAS CL5000J", "--no-launch"}).code, 0);
    db->exec("UPDATE Mas_Stock SET M_Update = '2099-01-01 00:00:00' WHERE M_PluLinkID = 'L1';");
    Result preview =
        cli({"send", "--target", "CAS CL5000J", "--changed-since", "last", "--dry-run", "--json"});
    ASSERT_EQ(preview.code, 0) << preview.err;
    json changes = json::parse(preview.out);
    EXPECT_EQ(changes["records"], 1);
    EXPECT_EQ(changes["removed"], json::array());
}
