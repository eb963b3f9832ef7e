/*
 * Tests the check command against throwaway app folders, run inside the test process. Each test
 * builds a CheckApp (or a TwoItemAppFolder), breaks one thing in it, and reads check's exit code
 * together with its plain lines or its JSON list of problems. An exit code of 0 with no output
 * means a clean folder, 1 means problems were found, and 2 means a usage error. Some tests also
 * run config set, history, send and restore on the same folder, to show that those commands refuse
 * the same unknown models and bad settings that check reports.
 */
#include "cli/CliRun.h"
#include "cli/TwoItemAppFolder.h"
#include "support/StoreDatabase.h"
#include "support/TempFolder.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

using namespace pondus;
using namespace pondus::test;

namespace {

// A clean app folder: a TILLV10 database with two priced items, settings for a
// plain file model and a CAS model whose link program and folders exist.
class CheckApp {
public:
    TempFolder app;
    // Members are built in declaration order, so app already exists when the database is opened in
    // its folder; moving db above app would break this.
    StoreDatabase db{Engine::Sqlite, app.path()};

    CheckApp() {
        // The settings use CR LF line ends and backslash paths. The folders and the empty link
        // program made below are what keep folder-missing and link-program-missing from being
        // reported for a fresh folder.
        app.write("Scale.ini", "[GENERAL]\r\n"
                               "DEFAULT_SOURCE=TILLV10\r\n"
                               "DEFAULT_TARGET=BIZERBA BC-815\r\n"
                               "DEFAULT_PRICE=P1\r\n"
                               "[BIZERBA BC-815]\r\nSOURCE_PLUL=4\r\nSOURCE_PRICEL=6\r\n"
                               "SOURCE_DESCL=10\r\nTARGET_FILE=Data\\Scale\\Bizerba.txt\r\n"
                               "[CAS CL5000J]\r\nSOURCE_PLUL=6\r\nSOURCE_PRICEL=6\r\n"
                               "SOURCE_DESCL=20\r\nTARGET_FILE=Scale\\Cas\\PLU.txt\r\n"
                               "TARGET_FILE_2=Scale\\Cas\\List.txt\r\n"
                               "TARGET_RUN_EXE=Scale\\Cas\\CasLink.exe\r\n");
        std::filesystem::create_directories(app.path() / "Data" / "Scale");
        std::filesystem::create_directories(app.path() / "Scale" / "Cas");
        app.write("Scale/Cas/CasLink.exe", "");
        item("L1", "1001", "BEEF", "32.9");
        item("L2", "1002", "LAMB", "12.5");
    }

    // Builds the SQL by splicing text: the barcode is "21" + plu + "000", so plu 1001 gives
    // 211001000. The price goes in unquoted as a number, so "-3.29" stores a negative price. The
    // description sits inside quotes, so a caller can close the quote and splice an SQL expression
    // into it. Level P1 matches DEFAULT_PRICE.
    void item(const std::string& link, const std::string& plu, const std::string& description,
              const std::string& price) {
        db.exec("INSERT INTO Mas_Stock (M_PluLinkID, M_PluCode, M_Barcode, M_Desc, M_Type) "
                "VALUES ('" +
                link + "', '" + plu + "', '21" + plu + "000', '" + description +
                "', 'PW');\n"
                "INSERT INTO Mas_Stock_Price (M_PluLinkID, M_Price, M_DiscPrice, M_Level, "
                "M_Qty, M_OfQty, M_DateActive, M_TimeActive) VALUES ('" +
                link + "', " + price + ", 0, 'P1', 1, 1, 'F', 'F');");
    }
    // Writes the setting through config set, as a user would. A failed ASSERT ends only this
    // helper, not the test that called it.
    void set(const std::string& section, const std::string& key, const std::string& value) {
        std::ostringstream out, err;
        ASSERT_EQ(
            cli::run({"--app-dir", app.str(), "config", "set", section, key, value}, out, err), 0)
            << err.str();
    }

    Result check(std::vector<std::string> args) {
        // Puts the app folder and the command first, so callers pass only check's own options.
        args.insert(args.begin(), {"--app-dir", app.str(), "check"});
        return runCli(args);
    }
    // kind -> the items of the problem of that kind (for the target given).
    std::map<std::string, std::vector<std::string>> kinds(const std::string& target) {
        // If several problems share a kind, a later one overwrites the earlier one in the map, so
        // only the last items list of each kind is kept.
        Result result = check({"--target", target, "--json"});
        std::map<std::string, std::vector<std::string>> found;
        for (const auto& problem : nlohmann::json::parse(result.out))
            found[problem["kind"]] = problem["items"].get<std::vector<std::string>>();
        return found;
    }

    // Every file of the app folder with its bytes.
    std::map<std::string, std::string> snapshot() const {
        // Keys are full paths and values are the bytes read in binary. Comparing two snapshots
        // therefore catches any file that was added, removed or changed, the database file
        // included.
        std::map<std::string, std::string> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(app.path()))
            if (entry.is_regular_file()) {
                std::ifstream in(entry.path(), std::ios::binary);
                std::ostringstream bytes;
                bytes << in.rdbuf();
                files[entry.path().string()] = bytes.str();
            }
        return files;
    }
};

} // namespace

TEST(CliCheck, ACleanFolderHasNoProblemAndNothingChanges) {
    CheckApp folder;
    auto before = folder.snapshot();
    for (const char* target : {"BIZERBA BC-815", "CAS CL5000J"}) {
        Result result = folder.check({"--target", target});
        EXPECT_EQ(result.code, 0) << target << ": " << result.out << result.err;
        EXPECT_EQ(result.out, "");
    }
    // Without --target the JSON form of a clean folder is an empty array plus a newline.
    EXPECT_EQ(folder.check({"--json"}).out, "[]\n");
    // check must write nothing, not even to the store database.
    EXPECT_EQ(folder.snapshot(), before);
}

TEST(CliCheck, EachKindIsFoundWithItsItems) {
    using Items = std::vector<std::string>;
    // Each case starts from a fresh folder and makes one change. It then expects that kind with
    // exactly these items, in this order. Kinds about a setting or a file carry no items. For
    // code-cut-collision, PLU width 4 cuts 10011 to 1001, which collides with the existing 1001.
    // For control-bytes, char(9) puts a tab into the description.
    struct Case {
        const char* kind;
        std::function<void(CheckApp&)> arrange;
        const char* target;
        Items items;
    } cases[] = {
        {"width-zero",
         [](CheckApp& t) { t.set("BIZERBA BC-815", "SOURCE_DESCL", "0"); },
         "BIZERBA BC-815",
         {}},
        {"price-cut",
         [](CheckApp& t) { t.set("BIZERBA BC-815", "SOURCE_PRICEL", "3"); },
         "BIZERBA BC-815",
         {"1001", "1002"}},
        {"negative-price",
         [](CheckApp& t) { t.item("L3", "1003", "VEAL", "-3.29"); },
         "BIZERBA BC-815",
         {"1003"}},
        {"code-cut-collision",
         [](CheckApp& t) { t.item("L3", "10011", "VEAL", "1"); },
         "BIZERBA BC-815",
         {"1001", "10011"}},
        {"duplicate-plu",
         [](CheckApp& t) { t.item("L3", "1002", "VEAL", "1"); },
         "BIZERBA BC-815",
         {"1002"}},
        {"control-bytes",
         [](CheckApp& t) { t.item("L3", "1003", "VE' || char(9) || 'AL", "1"); },
         "BIZERBA BC-815",
         {"1003"}},
        {"link-program-missing",
         [](CheckApp& t) { std::filesystem::remove(t.app.path() / "Scale/Cas/CasLink.exe"); },
         "CAS CL5000J",
         {}},
        {"folder-missing",
         [](CheckApp& t) { t.set("BIZERBA BC-815", "TARGET_FILE", "Gone\\B.txt"); },
         "BIZERBA BC-815",
         {}},
        {"bad-setting",
         [](CheckApp& t) { t.set("GENERAL", "CALCULATION_VALUE", "0"); },
         "BIZERBA BC-815",
         {}},
        {"bad-setting",
         [](CheckApp& t) { t.set("GENERAL", "BARCODE_PLUCODE", "yes"); },
         "BIZERBA BC-815",
         {}},
    };
    for (const Case& c : cases) {
        CheckApp folder;
        c.arrange(folder);
        auto found = folder.kinds(c.target);
        ASSERT_TRUE(found.count(c.kind)) << c.kind;
        EXPECT_EQ(found[c.kind], c.items) << c.kind;
        // The plain-text run of the same folder must fail with exit code 1 too.
        EXPECT_EQ(folder.check({"--target", c.target}).code, 1) << c.kind;
    }
}

TEST(CliCheck, AMissingAliasIsReportedOnceForTheSource) {
    CheckApp folder;
    // Only the first problem is checked: it must be database-unavailable with a null target, so it
    // is tied to the source and not to either target.
    std::filesystem::remove(folder.app.path() / "Alias.ini");
    Result result =
        folder.check({"--target", "BIZERBA BC-815", "--target", "CAS CL5000J", "--json"});
    EXPECT_EQ(result.code, 1);
    auto problems = nlohmann::json::parse(result.out);
    ASSERT_FALSE(problems.empty());
    EXPECT_EQ(problems[0]["kind"], "database-unavailable");
    EXPECT_TRUE(problems[0]["target"].is_null());
}

// Twelve items, 9103 to 9114, all priced -1. The terminal line names the first ten and folds the
// remaining two into "and 2 more".
TEST(CliCheck, ATerminalLineShowsTenItemsThenACount) {
    CheckApp folder;
    for (int i = 3; i <= 14; ++i)
        folder.item("L" + std::to_string(100 + i), std::to_string(9100 + i), "X", "-1");
    Result result = folder.check({"--target", "BIZERBA BC-815"});
    EXPECT_EQ(result.code, 1);
    EXPECT_NE(result.out.find("BIZERBA BC-815: negative-price: Effective prices below zero: "
                              "9103, 9104, 9105, 9106, 9107, 9108, 9109, 9110, 9111, 9112 and 2 "
                              "more\n"),
              std::string::npos)
        << result.out;
}

TEST(CliCheck, AnUnknownOptionIsAUsageError) {
    CheckApp folder;
    // --target-file is no option of check, so parsing fails with code 2 before anything is
    // checked.
    EXPECT_EQ(folder.check({"--target-file", "x"}).code, 2);
}

// A target text that names no model (a typo) is found by check and refused by
// history as by send; what the user typed comes back with its control bytes
// escaped, never sent raw to the terminal.
TEST(CliCheck, ATargetThatNamesNoModelIsUnknownToCheckAndHistoryAsToSend) {
    // The second target holds ESC and BEL bytes, which are shown as \x1B and \x07. The last
    // assertion of the loop makes sure no raw ESC reaches any output.
    CheckApp folder;
    struct Case {
        std::string typed;
        std::string shown;
    } targets[] = {
        {"CAS CL5000", "CAS CL5000"},
        {"CAS\x1b[2J\a", "CAS\\x1B[2J\\x07"},
    };
    for (const Case& target : targets) {
        const std::string unknown = "No scale model \"" + target.shown + "\"";
        Result check = folder.check({"--target", target.typed});
        EXPECT_EQ(check.code, 1);
        EXPECT_EQ(check.out, target.shown + ": unknown-model: " + unknown + "\n");
        Result history =
            runCli({"--app-dir", folder.app.str(), "history", "--target", target.typed});
        EXPECT_EQ(history.code, 1);
        EXPECT_EQ(history.err, "unknown-model: " + unknown + "\n");
        EXPECT_EQ(history.out, "");
        Result send = runCli({"--app-dir", folder.app.str(), "send", "--target", target.typed});
        EXPECT_EQ(send.code, 1);
        EXPECT_NE(send.err.find(unknown), std::string::npos) << send.err;
        EXPECT_EQ((check.out + history.err + send.out + send.err).find('\x1b'), std::string::npos);
    }
}

// A guard percentage below 0 or above 1,000 is a mistake that would turn the
// guard off or make it pass anything; a negative number of sends to keep
// would delete every kept file. Each is a bad setting, which refuses a
// guarded send.
TEST(CliCheck, GuardAndKeptSendSettingsOutOfRangeAreBadSettings) {
    struct Case {
        const char* key;
        const char* value;
    } cases[] = {
        {"PRICE_GUARD_PERCENT", "-1"},    {"PRICE_GUARD_PERCENT", "1001"},
        {"PRICE_GUARD_PERCENT", "abc"},   {"ITEMS_GUARD_PERCENT", "-50"},
        {"ITEMS_GUARD_PERCENT", "10000"}, {"HISTORY_KEEP_SENDS", "-5"},
        {"HISTORY_KEEP_SENDS", "five"},
    };
    for (const Case& c : cases) {
        // A fresh folder for each case, so one bad value cannot hide another.
        TwoItemAppFolder folder{Engine::Sqlite};
        auto cli = [&](const std::vector<std::string>& args) {
            return runCliIn(folder.app.path(), args);
        };
        ASSERT_EQ(cli({"config", "set", "GENERAL", c.key, c.value}).code, 0);
        Result result = cli({"check"});
        EXPECT_EQ(result.code, 1) << c.key << "=" << c.value;
        // The message quotes the section, the key and the value as they were typed.
        EXPECT_NE(result.out.find(std::string("bad-setting: [GENERAL] ") + c.key + ": '" + c.value +
                                  "' is not a "),
                  std::string::npos)
            << result.out;
        Result send = cli({"send", "--guard"});
        EXPECT_EQ(send.code, 1) << c.key << "=" << c.value;
        EXPECT_NE(send.err.find("bad-setting"), std::string::npos) << send.err;
        // This file would be written by a send, so its absence shows that the guarded send stopped
        // before writing anything.
        EXPECT_FALSE(std::filesystem::exists(folder.app.path() / "Data/Scale/BC815.txt"))
            << c.key << "=" << c.value;
    }
}

TEST(CliCheck, ANegativeNumberOfSendsToKeepDeletesNoKeptFiles) {
    TwoItemAppFolder folder{Engine::Sqlite};
    auto cli = [&](const std::vector<std::string>& args) {
        return runCliIn(folder.app.path(), args);
    };
    // Two successful sends leave two kept runs before the setting goes bad.
    ASSERT_EQ(cli({"send"}).code, 0);
    ASSERT_EQ(cli({"send"}).code, 0);
    ASSERT_EQ(cli({"config", "set", "GENERAL", "HISTORY_KEEP_SENDS", "-5"}).code, 0);
    Result third = cli({"send"});
    EXPECT_EQ(third.code, 0) << third.err;
    // The third send still succeeds but warns on standard error, naming the key.
    EXPECT_NE(third.err.find("HISTORY_KEEP_SENDS"), std::string::npos) << third.err;
    // A dry-run restore of each of the three runs succeeds only while every run's kept files are
    // still there.
    for (const char* run : {"1", "2", "3"}) {
        Result restore = cli({"restore", "--target", "BIZERBA BC-815", "--run", run, "--dry-run"});
        EXPECT_EQ(restore.code, 0) << "run " << run << ": " << restore.err;
    }
}
