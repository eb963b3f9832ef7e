#include "base/Sha256.h"
#include "cli/Cli.h"
#include "cli/TwoItemAppFolder.h"
#include "support/Process.h"
#include "support/StoreDatabase.h"
#include "support/TempFolder.h"

#include <algorithm>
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

// The two-item app folder on SQLite.
class InterruptedSend : public ::testing::Test {
protected:
    TwoItemAppFolder folder{Engine::Sqlite};
    TempFolder& temp = folder.temp;
    TempFolder& app = folder.app;
    std::unique_ptr<StoreDatabase>& db = folder.db;

    int cli(std::vector<std::string> args, std::string* err = nullptr) {
        args.insert(args.begin(), {"--app-dir", app.str()});
        std::ostringstream out, errors;
        int code = cli::run(args, out, errors);
        if (err)
            *err = errors.str();
        return code;
    }
    // The real program, killed just before it renames a file to a name that
    // ends with renameEnd.
    int killedSend(const std::string& renameEnd) {
        return killedRun(renameEnd, {"send", "--target", "CAS CL5000J", "--no-launch"});
    }
    int killedRun(const std::string& renameEnd, std::vector<std::string> args) {
        std::string asan = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
        setEnvironment("ASAN_OPTIONS", (asan + ":verify_asan_link_order=0").c_str());
        setEnvironment("PONDUS_KILL_AT_RENAME", renameEnd.c_str());
        setEnvironment("LD_PRELOAD", PONDUS_KILL_AT_RENAME);
        args.insert(args.begin(), {"--app-dir", app.str()});
        int code = runProgram(PONDUS_CLI, args);
        setEnvironment("LD_PRELOAD", nullptr);
        setEnvironment("PONDUS_KILL_AT_RENAME", nullptr);
        setEnvironment("ASAN_OPTIONS", asan.empty() ? nullptr : asan.c_str());
        return code;
    }
    json history() {
        std::ostringstream out, err;
        EXPECT_EQ(cli::run({"--app-dir", app.str(), "history", "--json"}, out, err), 0);
        return json::parse(out.str());
    }
    // The CAS folder's entries with the contents of the two scale files.
    std::vector<std::string> casFolder() const { return app.entries("Scale/CAS"); }
    std::string scaleFile() const { return app.read("Scale/CAS/PLU-Down-CL5000J.txt"); }
    std::string listFile() const { return app.read("Scale/CAS/Plu-Down2-CL5000J.txt"); }
};

const std::vector<std::string> TheTwoFiles{"PLU-Down-CL5000J.txt", "Plu-Down2-CL5000J.txt"};

} // namespace

// A send killed before, between or after putting its two files in place: the
// next run, whatever its target, finishes a switch that had begun, so that the
// pair is never out of step, and records it; temporaries of a switch that had
// not begun stay until the model's next send, which removes them.
TEST_F(InterruptedSend, TheNextRunFinishesTheSwitchOfFilesThatHadBegun) {
    struct Case {
        const char* killedBefore; // the rename the send is killed just before
        bool switchBegun;
    } cases[] = {
        {".pondus-switch", false},
        {"PLU-Down-CL5000J.txt", true},
        {"Plu-Down2-CL5000J.txt", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.killedBefore);
        db->exec("UPDATE Mas_Stock_Price SET M_Price = 32.9;");
        ASSERT_EQ(cli({"send", "--target", "CAS CL5000J", "--no-launch"}), 0);
        const std::string earlierScale = scaleFile(), earlierList = listFile();
        const size_t entriesBefore = history().size();

        db->exec("UPDATE Mas_Stock_Price SET M_Price = 25;");
        ASSERT_EQ(killedSend(c.killedBefore), -1);
        EXPECT_EQ(history().size(), entriesBefore);

        std::string warning;
        ASSERT_EQ(cli({"send", "--target", "BIZERBA BC-815"}, &warning), 0);
        json entries = history();
        if (c.switchBegun) {
            EXPECT_NE(scaleFile(), earlierScale);
            EXPECT_NE(listFile(), earlierList);
            EXPECT_NE(warning.find("The send to CAS CL5000J started "), std::string::npos);
            EXPECT_NE(warning.find(" was interrupted before its files were all in place and "
                                   "recorded; in place now: "),
                      std::string::npos);
            ASSERT_EQ(entries.size(), entriesBefore + 2);
            const json& recovered = entries[1];
            EXPECT_EQ(recovered["outcome"], "recovered");
            EXPECT_EQ(recovered["target"], "CAS CL5000J");
            ASSERT_EQ(recovered["files"].size(), 2u);
            EXPECT_EQ(recovered["files"][0]["sha256"], sha256Hex(scaleFile()));
            EXPECT_EQ(recovered["files"][1]["sha256"], sha256Hex(listFile()));
            EXPECT_EQ(casFolder(), TheTwoFiles);
        } else {
            EXPECT_EQ(scaleFile(), earlierScale);
            EXPECT_EQ(listFile(), earlierList);
            EXPECT_EQ(warning, "");
            EXPECT_EQ(entries.size(), entriesBefore + 1);
            EXPECT_GT(casFolder().size(), TheTwoFiles.size()); // the killed send's temporaries
        }

        ASSERT_EQ(cli({"send", "--target", "CAS CL5000J", "--no-launch"}), 0);
        EXPECT_EQ(casFolder(), TheTwoFiles);
    }
}

TEST_F(InterruptedSend, ASendRemovesTheFoldersOfKilledDryRunsAndNothingElse) {
    fs::create_directories(temp.path() / "pondus-dry-run-1234" / "Data");
    temp.write("pondus-dry-run-1234/Scale.ini", "[GENERAL]\r\n");
    fs::create_directories(temp.path() / "other-program");
    temp.write("pondus-dry-run-note.txt", "a file, not a dry run's folder");

    ASSERT_EQ(cli({"send"}), 0);
    std::vector<std::string> left = temp.entries();
    EXPECT_EQ(std::count(left.begin(), left.end(), "pondus-dry-run-1234"), 0);
    EXPECT_EQ(std::count(left.begin(), left.end(), "other-program"), 1);
    EXPECT_EQ(std::count(left.begin(), left.end(), "pondus-dry-run-note.txt"), 1);
}

// A settings store killed before it put its new file in place leaves its
// temporary; the next store removes it, and so does the next send.
TEST_F(InterruptedSend, TheTemporariesOfKilledSettingsStoresGo) {
    const std::vector<std::string> store{"config", "set", "GENERAL", "NOTE", "x"};
    auto settingsTemporaries = [&] {
        std::vector<std::string> names = app.entries();
        return std::count_if(names.begin(), names.end(), [](const std::string& name) {
            return name.starts_with("Scale.ini.") && name.ends_with(".tmp");
        });
    };
    for (const char* next : {"config", "send"}) {
        SCOPED_TRACE(next);
        ASSERT_EQ(killedRun("Scale.ini", store), -1);
        ASSERT_EQ(settingsTemporaries(), 1);
        ASSERT_EQ(std::string(next) == "send"
                      ? cli({"send", "--target", "CAS CL5000J", "--no-launch"})
                      : cli(store),
                  0);
        EXPECT_EQ(settingsTemporaries(), 0);
    }
}

// A restore killed between its two files is finished by the next run as the
// restore it was, from the run it put back.
TEST_F(InterruptedSend, AKilledRestoreIsRecoveredAsARestore) {
    db->exec("UPDATE Mas_Stock_Price SET M_Price = 32.9;");
    ASSERT_EQ(cli({"send", "--target", "CAS CL5000J", "--no-launch"}), 0);
    const json restored = history()[0]["run"];
    db->exec("UPDATE Mas_Stock_Price SET M_Price = 25;");
    ASSERT_EQ(cli({"send", "--target", "CAS CL5000J", "--no-launch"}), 0);

    ASSERT_EQ(
        killedRun("Plu-Down2-CL5000J.txt", {"restore", "--target", "CAS CL5000J", "--no-launch"}),
        -1);
    std::string warning;
    ASSERT_EQ(cli({"send", "--target", "BIZERBA BC-815"}, &warning), 0);
    const json recovered = history()[1];
    EXPECT_EQ(recovered["outcome"], "recovered");
    EXPECT_EQ(recovered["restored_from"], restored);
    const std::string said = "The restore of run " + restored.dump() + " to CAS CL5000J started ";
    EXPECT_EQ(recovered["message"].get<std::string>().rfind(said, 0), 0u) << recovered["message"];
    EXPECT_EQ(warning.rfind(said, 0), 0u) << warning;
}
