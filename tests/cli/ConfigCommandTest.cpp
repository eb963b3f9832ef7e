/*
 * Runs the `config get` and `config set` commands of the command-line tool end to end through
 * runCli, each test against a fresh TempFolder passed as --app-dir. The tests check the exact
 * bytes left in the settings file, what `get` prints, and the exit codes: 0 for success, 1 for a
 * store that fails, 2 for usage errors. One test runs two writers at once and then reads every key
 * back with IniFile to show that no store was lost. On POSIX the writers are forked children; on
 * Windows they are separate program runs started from two threads.
 */
#include "cli/CliRun.h"
#include "settings/IniFile.h"
#include "support/TempFolder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

#ifdef _WIN32
#include "support/Process.h"

#include <thread>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace pondus;
using namespace pondus::test;
using pondus::test::TempFolder;

namespace {} // namespace

// `set` creates the section and writes CRLF line endings. `get` then finds the value using
// different letter case, so section and key lookups ignore case.
TEST(ConfigCommand, SetThenGetThroughTheSettingsFile) {
    TempFolder folder;
    Result set = runCli({"--app-dir", folder.str(), "config", "set", "CAS CL5000J", "Dept", "1"});
    EXPECT_EQ(set.code, 0);
    EXPECT_EQ(folder.read("Scale.ini"), "[CAS CL5000J]\r\nDept=1\r\n");
    Result get = runCli({"--app-dir", folder.str(), "config", "get", "cas cl5000j", "DEPT"});
    EXPECT_EQ(get.code, 0);
    EXPECT_EQ(get.out, "1\n");
    // The file now exists but has no section X, so `--default` supplies the printed value.
    Result fallback =
        runCli({"--app-dir", folder.str(), "config", "get", "X", "Y", "--default", "d"});
    EXPECT_EQ(fallback.out, "d\n");
}

// Only ScaleB.ini is present here. The value read back can therefore only come from that file.
TEST(ConfigCommand, UsesScaleBIniWhenItExists) {
    TempFolder folder;
    folder.write("ScaleB.ini", "[GENERAL]\r\nFILE_LOG=Y\r\n");
    EXPECT_EQ(runCli({"--app-dir", folder.str(), "config", "get", "GENERAL", "FILE_LOG"}).out,
              "Y\n");
}

TEST(ConfigCommand, ReadsASettingsFileThatStartsWithAByteOrderMark) {
    TempFolder folder;
    // The three leading bytes are the UTF-8 byte order mark. The section header that follows it
    // must still be recognised.
    folder.write("Scale.ini", "\xEF\xBB\xBF[GENERAL]\r\nDEFAULT_PRICE=P1\r\n");
    EXPECT_EQ(runCli({"--app-dir", folder.str(), "config", "get", "GENERAL", "DEFAULT_PRICE"}).out,
              "P1\n");
}

TEST(ConfigCommand, NamesThatCouldNeverBeReadBackAreRefused) {
    TempFolder folder;
    auto path = folder.write("Scale.ini", "[GENERAL]\r\n");
    struct Case {
        const char* section;
        const char* key;
        std::string err;
    } cases[] = {
        {"A]B", "K",
         "Cannot store the section name \"A]B\" in " + path.string() +
             ", as \"]\" ends a section name.\n"},
        {"GENERAL", "A=B",
         "Cannot store the key \"A=B\" of [GENERAL] in " + path.string() +
             ", as \"=\" ends a key.\n"},
    };
    // Each refusal exits 1 with a message that names the file and the offending character.
    for (const Case& c : cases) {
        Result set = runCli({"--app-dir", folder.str(), "config", "set", c.section, c.key, "v"});
        EXPECT_EQ(set.code, 1);
        EXPECT_EQ(set.err, c.err);
    }
    // The file is byte for byte as written before, so neither refused store touched it.
    EXPECT_EQ(folder.read("Scale.ini"), "[GENERAL]\r\n");
}

// Two processes, each storing its own 100 keys, both at once: every store
// succeeds and none undoes another.
TEST(ConfigCommand, StoresOfTwoProcessesAtOnceAreAllKept) {
    TempFolder folder;
    constexpr int StoresEach = 100;
    // Returns how many stores failed, so a forked child can turn the count into its exit status.
    auto storeAll = [&](int process) {
        int failures = 0;
        for (int i = 0; i < StoresEach; ++i) {
            std::string key = "P" + std::to_string(process) + "_" + std::to_string(i);
#ifdef _WIN32
            // Each store is its own PONDUS_CLI process, and a nonzero result counts as a failure.
            failures += test::runProgram(PONDUS_CLI, {"--app-dir", folder.str(), "config", "set",
                                                      "GENERAL", key, std::to_string(i)}) != 0;
#else
            // This runs in-process, but inside a forked child, so the two writers are still
            // separate processes.
            failures += runCli({"--app-dir", folder.str(), "config", "set", "GENERAL", key,
                                std::to_string(i)})
                            .code != 0;
#endif
        }
        return failures;
    };
#ifdef _WIN32
    // No fork on Windows: each store is a pondus-cli of its own, two at a time.
    int failures[2] = {};
    {
        // The jthreads join when this block ends, so both counts are filled in before the loop
        // below reads them.
        std::jthread first([&] { failures[0] = storeAll(0); });
        std::jthread second([&] { failures[1] = storeAll(1); });
    }
    for (int failed : failures)
        EXPECT_EQ(failed, 0) << "a store failed";
#else
    pid_t children[2];
    for (int process = 0; process < 2; ++process) {
        // fork returns 0 in the child. The child leaves through _exit, so it skips the exit
        // handlers and stdio flushes it inherited from the test process.
        children[process] = ::fork();
        if (children[process] == 0)
            ::_exit(storeAll(process) == 0 ? 0 : 1);
    }
    for (pid_t child : children) {
        int status = 0;
        ::waitpid(child, &status, 0);
        // A child counts as passed only if it exited normally with status 0.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a store failed";
    }
#endif
    // The file is read back only after both writers have finished. Every stored value is a decimal
    // number, so the "" default can only come from a missing key.
    IniFile settings(folder.path() / "Scale.ini");
    int missing = 0;
    for (int process = 0; process < 2; ++process)
        for (int i = 0; i < StoresEach; ++i)
            missing += settings.readString("GENERAL",
                                           "P" + std::to_string(process) + "_" + std::to_string(i),
                                           "") != std::to_string(i);
    EXPECT_EQ(missing, 0);
}

TEST(ConfigCommand, ReadOnlySettingsFileIsAFailure) {
    TempFolder folder;
    auto path = folder.write("Scale.ini", "[GENERAL]\r\n");
    // 0444 gives read permission to everyone and write permission to no one.
    std::filesystem::permissions(path, std::filesystem::perms(0444));
    Result set = runCli({"--app-dir", folder.str(), "config", "set", "GENERAL", "K", "V"});
    EXPECT_EQ(set.code, 1);
    EXPECT_EQ(set.err, "Unable to write to " + path.string() + ".\n");
}

TEST(ConfigCommand, UsageErrors) {
    TempFolder folder;
    // Usage errors exit 2, which keeps them apart from the failures that exit 1.
    EXPECT_EQ(runCli({}).code, 2);
    EXPECT_EQ(runCli({"--app-dir"}).code, 2);
    EXPECT_EQ(runCli({"--app-dir", folder.str(), "config", "get", "S"}).code, 2);
    EXPECT_EQ(runCli({"--app-dir", folder.str(), "config", "set", "S", "K"}).code, 2);
    EXPECT_EQ(runCli({"--app-dir", folder.str(), "frobnicate"}).code, 2);
}
