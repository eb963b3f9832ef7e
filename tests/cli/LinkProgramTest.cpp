#include "cli/CliRun.h"
#include "cli/TwoItemAppFolder.h"
#include "platform/Platform.h"
#include "platform/ProcessWatch.h"
#include "shell/History.h"
#include "shell/RunningLink.h"
#include "support/Process.h"
#include "support/StoreDatabase.h"
#include "support/TempFolder.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#endif

using namespace pondus;
using namespace pondus::test;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

constexpr const char* Cas = "CAS CL5000J";

// --last 1 asks for the newest entry only. at(0) throws on an empty array, which fails the test
// instead of reading a null.
json lastRunOf(const fs::path& app) {
    Result result = runCli({"--app-dir", app.string(), "history", "--json", "--last", "1"});
    EXPECT_EQ(result.code, 0) << result.err;
    return json::parse(result.out).at(0);
}

void installStandIn(const fs::path& place, const char* standIn) {
    fs::create_directories(place.parent_path());
    fs::copy_file(fs::path(PONDUS_STANDINS_DIR) / standIn, place,
                  fs::copy_options::overwrite_existing);
    fs::permissions(place, fs::perms::owner_all, fs::perm_options::add);
}

// Kills a link program left running, with what it started.
void endLinkProgram(long long processId) {
#ifdef _WIN32
    if (HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, DWORD(processId))) {
        TerminateProcess(process, 1);
        CloseHandle(process);
    }
#else
    // It runs in a session, and so a process group, of its own.
    ::kill(-pid_t(processId), SIGKILL);
#endif
    // Waits, with a limit of 20, until the process is seen gone, so later linkProcessRunning
    // checks and tests do not see it.
    waitForLinkProcessEnd(processId, 20);
}

// The two-item app folder with the CAS link program stood in for, told how
// to behave by its standin.ini.
class LinkProgram : public ::testing::Test {
protected:
    TwoItemAppFolder folder{Engine::Sqlite};
    TempFolder& app = folder.app;

    LinkProgram() {
        installStandIn(app.path() / "Scale" / "CAS" / "CasLink.exe", "CasLink.exe");
        // Log exists before any run, since startRecordedLinkProgram records a process when no send
        // has yet run.
        fs::create_directories(app.path() / "Log");
    }
    Result cli(const std::vector<std::string>& args) { return runCliIn(app.path(), args); }
    void standIn(const std::string& lines) { app.write("standin.ini", "[STANDIN]\r\n" + lines); }
    // The number of times the stand-in was started.
    size_t starts() const {
        std::string calls = fs::exists(app.path() / "standin-calls.log")
                                ? app.read("standin-calls.log")
                                : std::string();
        // Each start is counted as one newline, so a last line without a newline is not counted.
        return size_t(std::count(calls.begin(), calls.end(), '\n'));
    }
    // The CAS link program started, running on for a minute, and recorded as
    // a run of CAS CL5000J started it.
    WaitedProgram startRecordedLinkProgram() {
        standIn("RUN_SECONDS=60\r\n");
        // The stand-in reads its standin.ini from the current folder.
        fs::current_path(app.path());
        WaitedProgram run = startProgramAndWait(linkProgram(), {}, 0);
        EXPECT_FALSE(run.error) << run.error.message();
        // nullopt means the process was recorded under Cas with RunStarted as the time its run
        // started.
        EXPECT_EQ(recordLinkProcess(app.str(), {run.processId, Cas, linkProgram(), RunStarted}),
                  std::nullopt);
        return run;
    }
    std::string linkProgram() const {
        return (app.path() / "Scale" / "CAS" / "CasLink.exe").string();
    }
    // This start time appears verbatim in the refusal text that
    // ALinkProgramThatRunsOnPastTheWaitRefusesTheRunNamingIt expects.
    static constexpr const char* RunStarted = "2026-12-13T08:30:00";
};

#ifndef _WIN32
// A caller that reads pondus-cli's output through a pipe reads to its end,
// which comes only when no process holds the pipe any more.
TEST_F(LinkProgram, TheWaitEndsAtItsLimitThoughTheLinkProgramRunsOnAndItsProcessIsRecorded) {
    standIn("RUN_SECONDS=60\r\n");
    auto started = std::chrono::steady_clock::now();
    int code = runProgram("/bin/sh", {"-c",
                                      "\"$0\" --app-dir \"$1\" send --target \"$2\""
                                      " --wait-link 2 | cat >/dev/null",
                                      PONDUS_CLI, app.str(), Cas});
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_EQ(code, 0);
    // 2 s of waiting, and a margin for a loaded machine.
    EXPECT_LT(seconds, 6) << "the link program held the caller's pipe";

    // A numeric process_id and still_running true show that the wait gave up at its 2-second limit
    // and recorded the process it left running.
    json link = lastRunOf(app.path())["link_program"];
    EXPECT_EQ(link["still_running"], true);
    ASSERT_TRUE(link["process_id"].is_number()) << link.dump();
    long long processId = link["process_id"];
    EXPECT_TRUE(linkProcessRunning(processId)) << "the process recorded is the one left running";
    endLinkProgram(processId);
}

TEST_F(LinkProgram, ASendAfterAKilledWaitingSendWaitsForItsLinkProgramInsteadOfStartingASecond) {
    // Three seconds is long enough to kill the send while it waits, and short enough for the next
    // send's 20-second wait to outlast it.
    standIn("RUN_SECONDS=3\r\n");
    RunningProgram killed(PONDUS_CLI,
                          {"--app-dir", app.str(), "send", "--target", Cas, "--wait-link", "60"});
    ASSERT_TRUE(killed.started());
    std::optional<LinkProcess> first;
    // Polls every 10 ms for up to 2000 tries, about 20 s, until the waiting send has recorded its
    // link program.
    for (int i = 0; i < 2000 && !first; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        first = lastLinkProcess(app.str(), Cas);
    }
    ASSERT_TRUE(first) << "the waiting send recorded no link program";
    ASSERT_TRUE(killed.kill());
    ASSERT_TRUE(linkProcessRunning(first->processId));

    Result next = cli({"send", "--target", Cas, "--wait-link", "20"});
    EXPECT_EQ(next.code, 0) << next.err;
    EXPECT_FALSE(linkProcessRunning(first->processId))
        << "the next send started its link program beside the one still running";
    EXPECT_EQ(starts(), 2u);
    endLinkProgram(first->processId);
}
#endif

TEST_F(LinkProgram, ALinkProgramThatRunsOnPastTheWaitRefusesTheRunNamingIt) {
    WaitedProgram run = startRecordedLinkProgram();
    ASSERT_FALSE(HasFailure());
    const std::string program = linkProgram();

    // Still running after 0.5 s, the recorded process yields a refusal naming the program, its
    // process id, the run's start time and the model.
    std::optional<std::string> refusal = waitForRunningLink(app.str(), Cas, 0.5, "send");
    EXPECT_EQ(refusal, "The link program " + program + " (process " +
                           std::to_string(run.processId) +
                           ") that a run started 2026-12-13T08:30:00 for CAS CL5000J still runs"
                           " after 0.5 s: the send is refused");
    // Records are matched by model, so another model's target finds nothing to wait for.
    EXPECT_EQ(waitForRunningLink(app.str(), "CAS CL5500J", 0.5, "send"), std::nullopt)
        << "another model's link program";
    endLinkProgram(run.processId);
    EXPECT_EQ(waitForRunningLink(app.str(), Cas, 0.5, "send"), std::nullopt) << "once it ended";
}

TEST_F(LinkProgram, SendAndRestoreWaitForARunningLinkProgramAsLongAsForTheLockAndRecordTheRefusal) {
    WaitedProgram run = startRecordedLinkProgram();
    ASSERT_FALSE(HasFailure());

    for (const char* command : {"send", "restore"}) {
        // Only --wait-lock is given, yet the refusal says "after 1 s": the same limit bounds the
        // wait for the link program.
        Result result = cli({command, "--target", Cas, "--wait-lock", "1"});
        EXPECT_NE(result.code, 0) << command;
        std::string refusal = "still runs after 1 s: the " + std::string(command) + " is refused";
        EXPECT_NE(result.err.find(refusal), std::string::npos) << result.err;
        // The refusal is written to the history as a refused entry carrying the same text.
        json last = lastRunOf(app.path());
        EXPECT_EQ(last["outcome"], "refused") << command;
        EXPECT_NE(last["message"].get<std::string>().find(refusal), std::string::npos)
            << last.dump();
    }
    EXPECT_EQ(starts(), 1u) << "a second link program was started beside the running one";
    endLinkProgram(run.processId);
}

// The demo app folder with its BC4000 section's TARGET_LOG_FILE removed; the
// single-instance lock in a temporary folder of the test's own.
TEST(LinkLog, AWaitedBc4000SendRecordsItsOwnDriversLogWhenItsSectionNamesNone) {
    TempFolder temp;
    std::string savedTmpdir = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
    setEnvironment("TMPDIR", temp.str().c_str());
    ASSERT_EQ(runProgram(PONDUS_MAKE_DEMO, {(temp.path() / "demo").string()}), 0);
    std::string settings = temp.read("demo/Scale.ini");
    // The section must name this log, or erasing it would leave the test checking nothing.
    const std::string key = "TARGET_LOG_FILE=Log\\Temp\\IshidaDrvLogBC4000.log\r\n";
    ASSERT_NE(settings.find(key), std::string::npos);
    temp.write("demo/Scale.ini", settings.erase(settings.find(key), key.size()));

    Result result = runCli({"--app-dir", (temp.path() / "demo").string(), "send", "--target",
                            "ISHIDA BC4000 (DIRECT SEND)", "--wait-link", "20"});
    EXPECT_EQ(result.code, 0) << result.err;
    json lines = lastRunOf(temp.path() / "demo")["link_program"]["log_lines"];
    // Five lines whose third names the PLU file show that the run read the driver's own log, not a
    // file named in the settings.
    ASSERT_EQ(lines.size(), 5u) << lines.dump();
    EXPECT_EQ(lines[2], "PLU file: Log\\Temp\\SendPluBC4000.txt");
    setEnvironment("TMPDIR", savedTmpdir.empty() ? nullptr : savedTmpdir.c_str());
}

} // namespace
