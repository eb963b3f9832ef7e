#include "base/Sha256.h"
#include "cli/CliRun.h"
#include "cli/TwoItemAppFolder.h"
#include "support/Process.h"
#include "support/StoreDatabase.h"
#include "support/TempFolder.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <thread>

using namespace pondus;
using namespace pondus::test;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// A file system mounted over a folder for the life of the object: a read-only
// view of the folder itself, or a small empty tmpfs. Mounting needs root.
class Mount {
public:
    static std::unique_ptr<Mount> readOnly(const fs::path& folder) {
        auto mount = std::unique_ptr<Mount>(new Mount(folder));
        if (!mount->run({"--bind", folder.string(), folder.string()}))
            return nullptr;
        mount->m_mounted = true;
        return mount->run({"-o", "remount,ro,bind", folder.string()}) ? std::move(mount) : nullptr;
    }
    static std::unique_ptr<Mount> tmpfs(const fs::path& folder, const char* size) {
        auto mount = std::unique_ptr<Mount>(new Mount(folder));
        mount->m_mounted = mount->run(
            {"-t", "tmpfs", "-o", std::string("size=") + size, "tmpfs", folder.string()});
        return mount->m_mounted ? std::move(mount) : nullptr;
    }
    ~Mount() {
        if (m_mounted)
            runProgram("/bin/umount", {m_folder.string()});
    }
    Mount(const Mount&) = delete;
    Mount& operator=(const Mount&) = delete;

private:
    explicit Mount(fs::path folder) : m_folder(std::move(folder)) {}
    bool run(const std::vector<std::string>& arguments) const {
        return runProgram("/bin/mount", arguments) == 0;
    }

    fs::path m_folder;
    bool m_mounted = false;
};

// A small tmpfs over the Log folder holding a copy of its history (without
// the journal, which a write must then create), filled up until a write fails.
std::unique_ptr<Mount> fullCopyOf(const fs::path& log) {
    const std::string history = readFile(log / "History.db");
    std::unique_ptr<Mount> mount = Mount::tmpfs(log, "1m");
    if (!mount)
        return nullptr;
    std::ofstream(log / "History.db", std::ios::binary) << history;
    fs::create_directories(log / "Temp");
    std::ofstream filler(log / "filler", std::ios::binary);
    const std::string block(4096, 'x');
    while (filler.write(block.data(), std::streamsize(block.size())) && filler.flush()) {
    }
    return mount;
}

// The two-item app folder with the CAS link program stood in for.
class KilledRun : public ::testing::TestWithParam<Engine> {
protected:
    TwoItemAppFolder folder{GetParam()};
    TempFolder& app = folder.app;

    KilledRun() { folder.installCasStandIn(); }

    Result cli(const std::vector<std::string>& args) { return runCliIn(app.path(), args); }
    json history() {
        Result result = cli({"history", "--json"});
        EXPECT_EQ(result.code, 0) << result.err;
        return json::parse(result.out);
    }
    void setPrice(const char* price) {
        folder.db->exec(std::string("UPDATE Mas_Stock_Price SET M_Price = ") + price + ";");
    }
    std::string casFile() const { return app.read("Scale/CAS/PLU-Down-CL5000J.txt"); }
    fs::path switchRecord() const {
        return app.path() / "Scale" / "CAS" / "PLU-Down-CL5000J.txt.pondus-switch";
    }
    // The real program, killed with SIGKILL while it waits for the link
    // program it started, its files switched in and not yet recorded.
    void killedWhileWaiting(std::vector<std::string> args) {
        app.write("standin.ini", "[STANDIN]\r\nRUN_SECONDS=2\r\n");
        const size_t calls = app.read("standin-calls.log").size();
        args.insert(args.begin(), {"--app-dir", app.str()});
        args.insert(args.end(), {"--wait-link", "60"});
        RunningProgram program(PONDUS_CLI, args);
        ASSERT_TRUE(program.started());
        auto started = std::chrono::steady_clock::now();
        while (app.read("standin-calls.log").size() == calls && program.running() &&
               std::chrono::steady_clock::now() - started < std::chrono::seconds(60))
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_TRUE(program.kill()) << "the program ended before it was killed";
        // The stand-in it started ends on its own.
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));
        app.write("standin.ini", "[STANDIN]\r\n");
    }
    // The dry run of the model compares with what the scale holds.
    void expectDryRunComparesWithTheScale(const char* target) {
        Result dryRun = cli({"send", "--target", target, "--dry-run"});
        EXPECT_EQ(dryRun.code, 0) << dryRun.err;
        EXPECT_NE(dryRun.out.find("compared with the send of "), std::string::npos) << dryRun.out;
    }
};

} // namespace

// A send or restore killed while it waits for the link program leaves files
// on the scale that its history entry never described. The run that finishes
// its switch records what they hold, so that a tenfold price is still caught.
TEST_P(KilledRun, TheFilesOfARecoveredRunAreWhatTheGuardComparesWith) {
    struct Case {
        const char* name;
        std::vector<std::string> killed;
    } cases[] = {
        {"restore", {"restore", "--target", "CAS CL5000J"}},
        {"send", {"send", "--target", "CAS CL5000J", "--guard"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (GetParam() == Engine::Firebird && c.killed[0] == "send")
            GTEST_SKIP() << "a second process cannot open the embedded Firebird database that "
                            "the test holds open";
        setPrice("32.9");
        ASSERT_EQ(cli({"send", "--target", "CAS CL5000J", "--no-launch"}).code, 0);
        setPrice("25");
        ASSERT_EQ(cli({"send", "--target", "CAS CL5000J", "--no-launch"}).code, 0);
        killedWhileWaiting(c.killed);
        ASSERT_TRUE(fs::exists(switchRecord()));

        folder.db->exec("UPDATE Mas_Stock_Price SET M_Price = M_Price * 10;");
        Result recovering = cli({"send", "--target", "BIZERBA BC-815"});
        ASSERT_EQ(recovering.code, 0) << recovering.err;
        EXPECT_EQ(history()[1]["outcome"], "recovered");

        Result check = cli({"check", "--target", "CAS CL5000J"});
        EXPECT_EQ(check.code, 1);
        EXPECT_NE(check.out.find("CAS CL5000J: price-jump: "), std::string::npos) << check.out;
        Result dryRun = cli({"send", "--target", "CAS CL5000J", "--dry-run"});
        EXPECT_NE(dryRun.out.find("changed 1001 price: "), std::string::npos) << dryRun.out;
        const std::string onScale = casFile();
        Result guarded = cli({"send", "--target", "CAS CL5000J", "--guard", "--no-launch"});
        EXPECT_EQ(guarded.code, 1);
        EXPECT_NE(guarded.err.find("price-jump (1)"), std::string::npos) << guarded.err;
        EXPECT_EQ(casFile(), onScale);
    }
}

// With Log read-only or full, a run's files reach the scale but its entry
// cannot be written: the run fails saying so, and its switch record stays
// until the next run that can write the history records the files.
TEST_P(KilledRun, FilesThatCannotBeRecordedAreRecordedByTheNextRun) {
    const fs::path log = app.path() / "Log";
    struct Case {
        const char* name;
        std::vector<std::string> run;
        bool full;
    } cases[] = {
        {"send, Log read-only", {"send", "--target", "CAS CL5000J", "--no-launch"}, false},
        {"send, Log full", {"send", "--target", "CAS CL5000J", "--no-launch"}, true},
        {"restore, Log read-only", {"restore", "--target", "CAS CL5000J", "--no-launch"}, false},
        {"restore, Log full", {"restore", "--target", "CAS CL5000J", "--no-launch"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setPrice("32.9");
        ASSERT_EQ(cli({"send", "--target", "CAS CL5000J", "--no-launch"}).code, 0);
        setPrice("25");
        ASSERT_EQ(cli({"send", "--target", "CAS CL5000J", "--no-launch"}).code, 0);
        setPrice("40");
        const size_t entries = history().size();
        const std::string before = casFile();
        {
            std::unique_ptr<Mount> mount = c.full ? fullCopyOf(log) : Mount::readOnly(log);
            if (!mount)
                GTEST_SKIP() << "mounting over the Log folder needs root";
            Result result = cli(c.run);
            EXPECT_EQ(result.code, 1);
            EXPECT_NE(result.err.find("The files for CAS CL5000J are in place but not recorded in "
                                      "the send history; the next run that can write it records "
                                      "them"),
                      std::string::npos)
                << result.err;
            EXPECT_NE(casFile(), before);
            EXPECT_TRUE(fs::exists(switchRecord()));
        }
        EXPECT_EQ(history().size(), entries);

        Result next = cli({"send", "--target", "BIZERBA BC-815"});
        ASSERT_EQ(next.code, 0) << next.err;
        json recorded = history();
        ASSERT_EQ(recorded.size(), entries + 2);
        EXPECT_EQ(recorded[1]["outcome"], "recovered");
        EXPECT_EQ(recorded[1]["target"], "CAS CL5000J");
        EXPECT_EQ(recorded[1]["files"][0]["sha256"], sha256Hex(casFile()));
        EXPECT_FALSE(fs::exists(switchRecord()));
        expectDryRunComparesWithTheScale("CAS CL5000J");
    }
}

namespace {

// The first bytes of a journal that a commit has begun and not finished.
const std::string HotJournalHeader = "\xd9\xd5\x05\xf9\x20\xa1\x63\xd7";

} // namespace

// A send killed inside its history entry's commit, after the database's pages
// were written and before the journal was cleared, leaves a hot journal. A
// read rolls it back, as any writable connection would; where it cannot, the
// history is unreadable, and the dry run and the guard say so rather than
// taking the scale for one that no send reached.
TEST_P(KilledRun, AHistoryWriteCutOffIsRolledBackBeforeAReadOrReportedUnreadable) {
    ASSERT_EQ(cli({"send"}).code, 0);
    const fs::path log = app.path() / "Log";
    const fs::path database = log / "History.db";
    int killed = runProgram("/usr/bin/strace",
                            {"-f", "-o", "/dev/null", "-P", database.string(), "-e",
                             "trace=fdatasync", "-e", "inject=fdatasync:signal=KILL:when=1",
                             PONDUS_CLI, "--app-dir", app.str(), "send"});
    if (killed == -1 && !fs::exists("/usr/bin/strace"))
        GTEST_SKIP() << "strace is not installed";
    ASSERT_EQ(app.read("Log/History.db-journal").substr(0, 8), HotJournalHeader);

    {
        std::unique_ptr<Mount> mount = Mount::readOnly(log);
        if (!mount)
            GTEST_SKIP() << "mounting over the Log folder needs root";
        Result history = cli({"history"});
        EXPECT_EQ(history.code, 1);
        EXPECT_NE(history.err.find("a write to it was cut off and cannot be rolled back"),
                  std::string::npos)
            << history.err;
        Result dryRun = cli({"send", "--dry-run"});
        EXPECT_EQ(dryRun.code, 1);
        EXPECT_NE(dryRun.err.find("history unreadable"), std::string::npos) << dryRun.err;
        EXPECT_EQ(dryRun.out.find("no completed send"), std::string::npos) << dryRun.out;
        Result guarded = cli({"send", "--guard"});
        EXPECT_EQ(guarded.code, 1);
        EXPECT_NE(guarded.err.find("history-unreadable (1)"), std::string::npos) << guarded.err;
    }

    EXPECT_EQ(history().size(), 1u);
    EXPECT_FALSE(app.read("Log/History.db-journal").starts_with(HotJournalHeader));
    Result check = cli({"check"});
    EXPECT_EQ(check.code, 0) << check.out;
    expectDryRunComparesWithTheScale("BIZERBA BC-815");
}

INSTANTIATE_TEST_SUITE_P(Engines, KilledRun, ::testing::Values(Engine::Sqlite, Engine::Firebird),
                         [](const auto& param) { return engineName(param.param); });
