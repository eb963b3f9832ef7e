#include "cli/CliRun.h"
#include "cli/TwoItemAppFolder.h"
#include "support/Process.h"
#include "support/StoreDatabase.h"
#include "support/TempFolder.h"

#include <chrono>
#include <filesystem>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <thread>

using namespace pondus;
using namespace pondus::test;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

using namespace std::chrono_literals;

bool appearsWithin(const fs::path& file, std::chrono::milliseconds limit) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (!fs::exists(file) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(10ms);
    return fs::exists(file);
}

// Another process in the middle of a send into an app folder (the window's, or
// a scheduled one from another temporary folder): it holds the app folder's
// lock until release.
class SendInProgress {
public:
    SendInProgress(const fs::path& appFolder, const std::vector<std::string>& options = {}) {
        std::vector<std::string> arguments{appFolder.string(), signals.str()};
        arguments.insert(arguments.end(), options.begin(), options.end());
        holder = std::make_unique<RunningProgram>(PONDUS_APP_FOLDER_HOLDER, arguments);
        holds = appearsWithin(signals.path() / "held", 10s);
    }
    void release() {
        signals.write("release", "");
        for (auto end = std::chrono::steady_clock::now() + 10s;
             holder->running() && std::chrono::steady_clock::now() < end;)
            std::this_thread::sleep_for(10ms);
    }

    TempFolder signals;
    std::unique_ptr<RunningProgram> holder;
    bool holds = false;
};

// Two app folders of two items, the program's temporary folder that of the first.
class AppFolderLock : public ::testing::Test {
protected:
    TwoItemAppFolder other{Engine::Sqlite};
    TwoItemAppFolder folder{Engine::Sqlite};
    TempFolder& app = folder.app;
    const std::vector<std::string> casSend{"send", "--target", "CAS CL5000J", "--no-launch"};

    Result cli(const std::vector<std::string>& args) { return runCliIn(app.path(), args); }
    std::string scaleFile() const { return app.read("Scale/CAS/PLU-Down-CL5000J.txt"); }
};

} // namespace

// A scheduled send while the window is open: into another app folder it goes
// at once; into the window's own it waits for the window's send to end.
TEST_F(AppFolderLock, AScheduledSendGoesBesideAnOpenWindowAndWaitsForItsSend) {
    SendInProgress window(app.path(), {"--window"});
    ASSERT_TRUE(window.holds);

    Result beside = runCliIn(other.app.path(), casSend);
    EXPECT_EQ(beside.code, 0) << beside.err;
    EXPECT_NE(other.app.read("Scale/CAS/PLU-Down-CL5000J.txt"), "");

    std::future<Result> waiting = std::async(std::launch::async, [&] { return cli(casSend); });
    EXPECT_EQ(waiting.wait_for(500ms), std::future_status::timeout);
    EXPECT_EQ(scaleFile(), "");
    window.release();
    Result after = waiting.get();
    EXPECT_EQ(after.code, 0) << after.err;
    EXPECT_NE(scaleFile(), "");
    EXPECT_EQ(historyOf(app.path())[0]["outcome"], "completed");
}

// Two sends into one app folder from two temporary folders: the second waits,
// gives up after --wait-lock saying who holds the folder, is recorded as
// refused, and leaves the temporaries of the run in progress where they are.
TEST_F(AppFolderLock, ASendThatGivesUpNamesTheHolderAndLeavesItsTemporaries) {
    TempFolder otherTemporaryFolder;
    setEnvironment("TMPDIR", otherTemporaryFolder.str().c_str());
    SendInProgress send(app.path());
    setEnvironment("TMPDIR", folder.temp.str().c_str());
    ASSERT_TRUE(send.holds);
    const fs::path liveTemporary =
        app.write("Scale/CAS/PLU-Down-CL5000J.txt.0123456789abcdef.tmp", "half a file");

    for (const char* command : {"send", "restore"}) {
        SCOPED_TRACE(command);
        Result refused = cli({command, "--target", "CAS CL5000J", "--wait-lock", "1"});
        EXPECT_EQ(refused.code, 1);
        EXPECT_EQ(refused.err.rfind("Another send is in progress in the app folder " + app.str() +
                                        ", held by process ",
                                    0),
                  0u)
            << refused.err;
        EXPECT_NE(refused.err.find(" (app_folder_holder"), std::string::npos) // .exe on Windows
            << refused.err;
        EXPECT_NE(refused.err.find("; gave up after waiting 1 s\n"), std::string::npos)
            << refused.err;
        json last = historyOf(app.path())[0];
        EXPECT_EQ(last["outcome"], "refused");
        EXPECT_EQ(last["target"], "CAS CL5000J");
        EXPECT_EQ(last["message"].get<std::string>() + "\n", refused.err);
        EXPECT_TRUE(fs::exists(liveTemporary));
        EXPECT_EQ(scaleFile(), "");
    }

    send.release();
    Result after = cli(casSend);
    EXPECT_EQ(after.code, 0) << after.err;
    EXPECT_FALSE(fs::exists(liveTemporary));
}

#ifndef _WIN32
// The folder of a dry run still going is not a leftover: it holds its lock.
// (The program's temporary folder is set here through TMPDIR, which Windows
// does not read.)
TEST_F(AppFolderLock, ASendLeavesTheFolderOfALiveDryRun) {
    const fs::path dryRun = folder.temp.path() / "pondus-dry-run-77";
    fs::create_directories(dryRun);
    SendInProgress preview(dryRun);
    ASSERT_TRUE(preview.holds);
    ASSERT_EQ(cli(casSend).code, 0);
    EXPECT_TRUE(fs::exists(dryRun));

    preview.release();
    ASSERT_EQ(cli(casSend).code, 0);
    EXPECT_FALSE(fs::exists(dryRun));
}
#endif
