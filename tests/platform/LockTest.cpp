#include "platform/Platform.h"
#include "support/Process.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace pondus;

namespace {

// Whether a separate process can take the lock right now.
bool otherProcessCanLock(const std::string& name) {
    return test::runProgram(PONDUS_LOCK_PROBE, {name}) == 0;
}

} // namespace

// On Windows the lock is a named mutex; elsewhere a file in TMPDIR, here the test's own.
TEST(InstanceLock, OnlyOneProcessHoldsItAndItIsFreedWithTheHolder) {
    test::TempFolder folder;
    test::setEnvironment("TMPDIR", folder.str().c_str());
    {
        auto lock = InstanceLock::acquire("POS_SCALE_BRIDGE");
        ASSERT_TRUE(lock);
        EXPECT_FALSE(InstanceLock::acquire("POS_SCALE_BRIDGE"));
        EXPECT_FALSE(otherProcessCanLock("POS_SCALE_BRIDGE"));
    }
    EXPECT_TRUE(otherProcessCanLock("POS_SCALE_BRIDGE"));
    test::setEnvironment("TMPDIR", nullptr);
}

// A lock file is a POSIX matter: the named mutex leaves nothing behind.
#ifndef _WIN32
TEST(InstanceLock, LockFileLeftByAnotherUserDoesNotBlockTheNextStart) {
    test::TempFolder folder;
    std::filesystem::permissions(folder.path(), std::filesystem::perms(0755));
    std::filesystem::permissions(folder.write("POS_SCALE_BRIDGE", ""),
                                 std::filesystem::perms(0444));
    ::setenv("TMPDIR", folder.str().c_str(), 1);
    pid_t child = ::fork();
    if (child == 0) {
        // Root writes any file: the other user must be a real one.
        if (::geteuid() == 0 && ::setuid(65534) != 0)
            ::_exit(2);
        ::_exit(InstanceLock::acquire("POS_SCALE_BRIDGE") ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ::unsetenv("TMPDIR");
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
#endif
