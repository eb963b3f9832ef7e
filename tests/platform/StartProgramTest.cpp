#include "base/Error.h"
#include "platform/DetachedStarter.h"
#include "platform/Platform.h"
#include "support/SystemText.h"
#include "support/TempFolder.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

using namespace pondus;
using namespace pondus::test;

namespace fs = std::filesystem;

TEST(StartProgram, GivesTheReasonAProgramCannotBeStarted) {
    TempFolder folder;
    folder.write("NotExecutable", "#!/bin/sh\n");
    fs::create_directory(folder.path() / "Folder");
    struct Case {
        const char* name;
        std::errc error;
    } cases[] = {
        {"Missing.exe", std::errc::no_such_file_or_directory},
#ifndef _WIN32
        // The Windows shell opens whatever it has an association for, a
        // folder included: only a missing program fails to start there.
        {"NotExecutable", std::errc::permission_denied},
        {"Folder", std::errc::permission_denied},
#endif
    };
    for (const Case& c : cases)
        EXPECT_EQ(startProgram((folder.path() / c.name).string(), {}), c.error) << c.name;
}

TEST(StartProgram, TheStarterNamesTheProgramAndTheReason) {
    TempFolder folder;
    std::string program = (folder.path() / "CasLink.exe").string();
    DetachedStarter starter;
    try {
        starter.start(program, {"-u"});
        ADD_FAILURE() << "a missing program was started";
    } catch (const Error& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Cannot start program " + program + ": " + missingFileText());
    }
}

TEST(StartProgram, AProgramThatStartsRunsDetachedWithItsWords) {
    TempFolder folder;
#ifdef _WIN32
    // The shell runs a batch file through the command interpreter.
    fs::path script = folder.write("Driver.bat", "@>%3 echo %1 %2\r\n");
    const std::string expected = "-u -r\r\n";
#else
    fs::path script = folder.write("Driver.sh", "#!/bin/sh\necho \"$1 $2\" > \"$3\"\n");
    fs::permissions(script, fs::perms::owner_all);
    const std::string expected = "-u -r\n";
#endif
    fs::path out = folder.path() / "out.txt";
    ASSERT_EQ(startProgram(script.string(), {"-u", "-r", out.string()}), std::error_code());
    // The program runs on its own; wait for it as long as a loaded machine needs.
    // The command interpreter writes the words and the line end apart.
    for (int i = 0; i < 3000 && readFile(out) != expected; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(readFile(out), expected);
}
