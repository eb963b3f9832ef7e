/*
 * Checks on POSIX that both lock kinds refuse a symbolic link at the lock file's name without
 * creating anything where it points, and that the instance lock reports an unopenable lock file or
 * a missing temporary folder as an error. TemporaryFolderSetTo points TMPDIR at a test folder for
 * its lifetime, where the instance lock keeps its file; errorOf turns a thrown Error into its
 * message, so each case compares one string.
 */
#include "base/Error.h"
#include "platform/FolderLock.h"
#include "platform/Platform.h"
#include "support/Process.h"
#include "support/TempFolder.h"

#include <functional>
#include <gtest/gtest.h>

// On Windows both locks are named mutexes: no file, so nothing to follow.
#ifndef _WIN32

namespace pondus::test {

namespace fs = std::filesystem;

namespace {

// The instance lock's file lives in the temporary folder, here one of the test's.
class TemporaryFolderSetTo {
public:
    explicit TemporaryFolderSetTo(const fs::path& folder) {
        setEnvironment("TMPDIR", folder.c_str());
    }
    ~TemporaryFolderSetTo() { setEnvironment("TMPDIR", nullptr); }
};

std::string errorOf(const std::function<void()>& take) {
    try {
        take();
    } catch (const Error& error) {
        return error.what();
    }
    // A take that throws nothing yields this text, which never equals an expected message, so the
    // check fails.
    return "(no error)";
}

} // namespace

TEST(LockFile, SymbolicLinkAtTheLocksNameIsRefusedAndCreatesNothingAtItsTarget) {
    TempFolder folder;
    TemporaryFolderSetTo temporary(folder.path());
    struct Case {
        const char* lock;
        fs::path lockFile;
        std::function<void()> take;
    } cases[] = {
        {"folder lock", folder.path() / "Pondus.lock", [&] { FolderLock::acquire(folder.path()); }},
        {"instance lock", folder.path() / "POS_SCALE_BRIDGE",
         [] { InstanceLock::acquire("POS_SCALE_BRIDGE"); }},
    };
    const fs::path target = folder.path() / "target";
    for (const Case& c : cases) {
        // The link points at a path that does not exist, so a lock that followed it would create
        // that target.
        fs::create_symlink(target, c.lockFile);
        EXPECT_EQ(errorOf(c.take), "The lock file " + c.lockFile.string() + " is a symbolic link")
            << c.lock;
        // symlink_status also sees a dangling link, so anything made at the target counts.
        EXPECT_FALSE(fs::exists(fs::symlink_status(target))) << c.lock;
        fs::remove(c.lockFile);
    }
}

TEST(InstanceLock, LockFileThatCannotBeOpenedIsAnErrorNotAnotherInstance) {
    TempFolder folder;
    const fs::path lockFile = folder.path() / "POS_SCALE_BRIDGE";
    // A folder standing at the lock file's name makes the open fail.
    fs::create_directory(lockFile);
    {
        TemporaryFolderSetTo temporary(folder.path());
        EXPECT_EQ(errorOf([] { InstanceLock::acquire("POS_SCALE_BRIDGE"); }),
                  "Cannot open the lock file " + lockFile.string() + ": Is a directory");
    }
    // Once the inner scope ends, TMPDIR names a folder that was never made.
    TemporaryFolderSetTo missing(folder.path() / "gone");
    EXPECT_EQ(errorOf([] { InstanceLock::acquire("POS_SCALE_BRIDGE"); }),
              "Cannot find the temporary folder for the lock file POS_SCALE_BRIDGE: "
              "No such file or directory");
}

} // namespace pondus::test

#endif
