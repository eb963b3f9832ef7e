/*
 * Tests starting a program and waiting for it: WaitingStarter and startProgramAndWait report the
 * exit code, the run time and whether the program still runs, and LogSnapshot reports the lines a
 * log file gained. The fixture copies CasLink.exe from PONDUS_STANDINS_DIR into a temporary app
 * folder, makes it executable and makes that folder current, so settings written with
 * standinSettings steer what the copied program does and relative log names such as
 * Log\CasLink.log resolve inside it. Helpers check from outside whether a process runs, kill one
 * left running and wait until its process entry is gone.
 */
#include "base/Error.h"
#include "platform/Platform.h"
#include "platform/WaitingStarter.h"
#include "support/SystemText.h"
#include "support/TempFolder.h"

#include <chrono>
#include <gtest/gtest.h>
#include <optional>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#include <future>
#include <memory>
#include <sys/stat.h>
#endif

using namespace pondus;
using namespace pondus::test;

namespace fs = std::filesystem;

namespace {

// Whether the process runs, a zombie not counted.
bool running(long long processId) {
#ifdef _WIN32
    // SYNCHRONIZE is all a zero-time wait needs. No handle, because no such process exists or
    // access is refused, counts as not running.
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, DWORD(processId));
    if (!process)
        return false;
    // A zero-time wait that times out means the process has not yet ended.
    bool alive = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    CloseHandle(process);
    return alive;
#else
    // The state letter follows the parenthesised name in /proc/PID/stat; searching from the end
    // for ") " skips a name that itself holds ") ". Example: "123 (CasLink.exe) Z ..." gives 'Z',
    // a zombie, so false.
    std::string stat = readFile("/proc/" + std::to_string(processId) + "/stat");
    size_t name = stat.rfind(") ");
    return name != std::string::npos && stat.at(name + 2) != 'Z';
#endif
}

// Kills a program that was left running, with what it started.
void endProcess(long long processId) {
#ifdef _WIN32
    HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, DWORD(processId));
    ASSERT_TRUE(process);
    TerminateProcess(process, 1);
    // Waiting until it has ended lets the caller's next check find it gone.
    WaitForSingleObject(process, INFINITE);
    CloseHandle(process);
#else
    // It runs in a session, and so a process group, of its own.
    ::kill(-pid_t(processId), SIGKILL);
#endif
}

// Whether the process has ended and left no entry behind, a zombie included,
// within a time a loaded machine needs.
bool goneSoon(long long processId) {
    // Polls up to 1000 times at 10 ms, about 10 seconds. On POSIX the /proc entry stays while the
    // process is a zombie, so its going shows the process was also reaped.
    for (int i = 0; i < 1000; ++i) {
#ifdef _WIN32
        if (!running(processId))
            return true;
#else
        if (!fs::exists("/proc/" + std::to_string(processId)))
            return true;
#endif
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Generous for a program that ends at once: Wine is slow to start one.
constexpr double QuickSeconds = 20;

// The CAS link stand-in in an app folder that is the current folder, where
// it reads standin.ini.
class WaitForProgram : public ::testing::Test {
protected:
    // The old current folder is kept for the destructor to restore.
    WaitForProgram() : m_previousFolder(fs::current_path()) {
        fs::copy_file(fs::path(PONDUS_STANDINS_DIR) / "CasLink.exe", app.path() / "CasLink.exe");
        // Owner rights are added to whatever mode the copy got, so it can be run.
        fs::permissions(app.path() / "CasLink.exe", fs::perms::owner_all, fs::perm_options::add);
        // The current folder is process-wide: relative names in the tests resolve against app
        // until the destructor puts the old one back.
        fs::current_path(app.path());
    }
    ~WaitForProgram() override { fs::current_path(m_previousFolder); }

    std::string program() const { return (app.path() / "CasLink.exe").string(); }
    // Each call rewrites standin.ini whole under its [STANDIN] header, so one case's settings
    // never mix with an earlier case's.
    void standinSettings(const std::string& lines) const {
        app.write("standin.ini", "[STANDIN]\r\n" + lines);
    }

    TempFolder app;

private:
    fs::path m_previousFolder;
};

TEST_F(WaitForProgram, GivesTheExitStatusAndHowLongTheProgramRan) {
    struct Case {
        const char* settings;
        int exitCode;
        double minSeconds;
    } cases[] = {
        {"", 0, 0},
        {"EXIT_CODE=3\r\n", 3, 0},
        {"RUN_SECONDS=1\r\nEXIT_CODE=0\r\n", 0, 1},
    };
    for (const Case& c : cases) {
        standinSettings(c.settings);
        // A 60-second wait limit and no log name; every case ends well within the limit.
        WaitingStarter starter(60, "");
        starter.start(program(), {});
        std::optional<LinkOutcome> outcome = starter.outcome();
        ASSERT_TRUE(outcome) << c.settings;
        EXPECT_EQ(outcome->exitCode, c.exitCode) << c.settings;
        EXPECT_FALSE(outcome->stillRunning) << c.settings;
        // minSeconds comes from RUN_SECONDS and is a lower bound; QuickSeconds above it allows for
        // a slow start.
        EXPECT_GE(outcome->seconds, c.minSeconds) << c.settings;
        EXPECT_LT(outcome->seconds, c.minSeconds + QuickSeconds) << c.settings;
    }
}

TEST_F(WaitForProgram, LeavesAProgramRunningWhenTheWaitEnds) {
    standinSettings("RUN_SECONDS=60\r\n");
    // A half-second wait against a 60-second run: the wait ends first and returns without ending
    // the program.
    WaitedProgram run = startProgramAndWait(program(), {}, 0.5);
    ASSERT_FALSE(run.error) << run.error.message();
    EXPECT_TRUE(run.stillRunning);
    // No exit code is reported while the program still runs.
    EXPECT_FALSE(run.exitCode);
    // Windows' waits end on its timer's ticks of about 16 ms, a little before
    // the limit as the steady clock measures it.
    EXPECT_GE(run.seconds, 0.5 - 0.016);
    EXPECT_LT(run.seconds, QuickSeconds);
    EXPECT_TRUE(running(run.processId));
    // Killed here so it does not outlive the test.
    endProcess(run.processId);
    // Once it ends it is reaped: no zombie of ours stays behind.
    EXPECT_TRUE(goneSoon(run.processId));
}

TEST_F(WaitForProgram, PassesEachWordWholeWithoutAShell) {
    // Windows builds a command line that the program splits again.
    startProgramAndWait(program(), {"two words", "quote\"d", "back\\slash\\", "$HOME", ""}, 60);
    // The copied program logs each call as a line; from " | " on it holds the program name and the
    // words joined by blanks, and the empty last word shows as the blank before the line end.
    // $HOME arriving as written shows that no shell expanded it.
    std::string calls = app.read("standin-calls.log");
    EXPECT_EQ(calls.substr(calls.find(" | ")),
              " | CasLink.exe | two words quote\"d back\\slash\\ $HOME \n");
}

TEST_F(WaitForProgram, AProgramThatCannotBeStartedFailsWithItsNameAndTheReason) {
    std::string missing = (app.path() / "Missing.exe").string();
    WaitingStarter starter(60, "");
    try {
        starter.start(missing, {});
        ADD_FAILURE() << "a missing program was started";
    } catch (const Error& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Cannot start program " + missing + ": " + missingFileText());
    }
    // A start that failed leaves no outcome to report.
    EXPECT_FALSE(starter.outcome());
}

TEST_F(WaitForProgram, KeepsTheLinesTheLogGainedWhileTheProgramRan) {
    // The log already holds a line from an earlier run; only the two lines written during this run
    // should come back.
    app.write("Log/CasLink.log", "earlier run\r\n");
    standinSettings("EXIT_CODE=3\r\nLOG_FILE=Log\\CasLink.log\r\n"
                    "LOG_LINE=sent 12 PLU\r\nLOG_LINE=done\r\n");
    // The log name is spelled with backslashes and is relative to the current folder, the app
    // folder.
    WaitingStarter starter(60, "Log\\CasLink.log");
    starter.start(program(), {});
    ASSERT_TRUE(starter.outcome());
    EXPECT_EQ(starter.outcome()->exitCode, 3);
    EXPECT_EQ(starter.outcome()->logLines, (std::vector<std::string>{"sent 12 PLU", "done"}));
}

// Lines "line first" to "line last", each ended by CRLF, as a log holds them.
std::string numberedLines(int first, int last) {
    std::string text;
    for (int i = first; i <= last; ++i)
        text += "line " + std::to_string(i) + "\r\n";
    return text;
}

// The same lines without their ends, as gainedLines gives them back.
std::vector<std::string> numberedLineList(int first, int last) {
    std::vector<std::string> lines;
    for (int i = first; i <= last; ++i)
        lines.push_back("line " + std::to_string(i));
    return lines;
}

TEST_F(WaitForProgram, TellsTheLinesALogGained) {
    using Lines = std::vector<std::string>;
    struct Case {
        const char* what;
        std::optional<std::string> before;
        std::optional<std::string> after;
        Lines gained;
    } cases[] = {
        {"appended", "a\r\nb\r\n", "a\r\nb\r\nc\r\nd", {"c", "d"}},
        {"unfinished line finished", "a\r\nb", "a\r\nb, done\r\nc\r\n", {"b, done", "c"}},
        {"unchanged", "a\r\nb", "a\r\nb", {}},
        {"rewritten, longer",
         "old 1\r\nold 2\r\n",
         "new 1\r\nold 2\r\nnew 3\r\n",
         {"new 1", "old 2", "new 3"}},
        {"shrunk", "a\r\nb\r\n", "c\r\n", {"c"}},
        {"missing before", std::nullopt, "a\nb\n", {"a", "b"}},
        {"missing after", "a\r\n", std::nullopt, {}},
        {"more than the limit", "head\r\n", "head\r\n" + numberedLines(1, 250),
         numberedLineList(51, 250)},
        // Only the last 64 KiB are read, and a line is kept to 1,000 bytes.
        {"a 10 MB line",
         "head\r\n",
         "head\r\n" + std::string(10 << 20, 'x') + "\r\nlast\r\n",
         {std::string(1000, 'x') + " [cut at 1000 bytes]", "last"}},
        {"a line cut by the limit",
         std::nullopt,
         std::string(70000, 'y') + "\r\n" + std::string(1000, 'z') + "\r\n",
         {std::string(1000, 'y') + " [cut at 1000 bytes]", std::string(1000, 'z')}},
        {"control bytes",
         "",
         std::string("a\0b\x1b[2J\tc\r\nd\re\r\n", 16),
         {"a\\x00b\\x1B[2J\\x09c", "d\\x0De"}},
    };
    for (const Case& c : cases) {
        // Each case starts from no log, writes the before content if there is one, takes the
        // snapshot, and then puts the after content in place, so each case sees only its own
        // before and after.
        fs::remove(app.path() / "Log" / "Scale.log");
        if (c.before)
            app.write("Log/Scale.log", *c.before);
        LogSnapshot snapshot("Log\\Scale.log");
        // Removed whether or not there is an after, so the missing-after case finds no file.
        fs::remove(app.path() / "Log" / "Scale.log");
        if (c.after)
            app.write("Log/Scale.log", *c.after);
        // In the limit case 250 lines were gained and 51 to 250 come back, the last 200. In the 10
        // MB case only the last 64 KiB are read, so the x line arrives already short and is cut to
        // 1000 bytes with a marker. In the control-bytes case NUL, ESC, tab and a lone CR come
        // back as \xNN.
        EXPECT_EQ(snapshot.gainedLines(LinkLogLineLimit), c.gained) << c.what;
    }
    // An empty log name stands for no log at all and gives no lines.
    EXPECT_EQ(LogSnapshot("").gainedLines(LinkLogLineLimit), Lines{}) << "no log file";
}

#ifndef _WIN32
// The lines the log gained, or nothing when reading them took longer than a
// loaded machine needs: the reader is then left behind, blocked.
std::optional<std::vector<std::string>> gainedLinesSoon(const std::string& log) {
    // The promise is shared with the detached thread, so a reader that never returns still holds a
    // live promise after this function has returned.
    auto lines = std::make_shared<std::promise<std::vector<std::string>>>();
    std::future<std::vector<std::string>> got = lines->get_future();
    std::thread([log, lines] {
        LogSnapshot snapshot(log);
        lines->set_value(snapshot.gainedLines(LinkLogLineLimit));
    }).detach();
    // Ten seconds without a result counts as the reader being blocked.
    if (got.wait_for(std::chrono::seconds(10)) != std::future_status::ready)
        return std::nullopt;
    return got.get();
}

TEST_F(WaitForProgram, ALogThatIsNoRegularFileIsNeitherWaitedOnNorRead) {
    fs::create_directories(app.path() / "Log");
    fs::path fifo = app.path() / "Log" / "Fifo.log";
    // A FIFO with no writer: opening it for reading blocks until a writer appears.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A link to /dev/zero, whose reads never reach an end.
    fs::create_symlink("/dev/zero", app.path() / "Log" / "Zero.log");
    for (const char* log : {"Log\\Fifo.log", "Log\\Zero.log"}) {
        std::optional<std::vector<std::string>> lines = gainedLinesSoon(log);
        ASSERT_TRUE(lines) << log << " was waited on";
        // Neither gives lines, as neither is a regular file.
        EXPECT_EQ(*lines, std::vector<std::string>{}) << log;
    }
}
#endif

} // namespace
