#include "platform/FolderLock.h"

#include "platform/Platform.h"
#include "support/TempFolder.h"

#include <future>
#include <gtest/gtest.h>

using namespace pondus;

// The thread that holds a folder's lock takes it again at once (a send stores
// settings); another thread waits for it like another process, and is told
// who holds it.
TEST(FolderLock, TheHoldingThreadTakesItAgainAndAnotherWaitsForIt) {
    test::TempFolder folder;
    auto takenElsewhere = [&](double seconds) {
        return std::async(
                   std::launch::async,
                   [&, seconds] { return FolderLock::acquire(folder.path(), seconds) != nullptr; })
            .get();
    };
    {
        std::unique_ptr<FolderLock> lock = FolderLock::acquire(folder.path());
        ASSERT_TRUE(lock);
        {
            std::unique_ptr<FolderLock> again = FolderLock::acquire(folder.path() / ".", 0);
            EXPECT_TRUE(again);
        }
        EXPECT_FALSE(takenElsewhere(0.2));
        EXPECT_EQ(FolderLock::holderOf(folder.path())
                      .rfind("process " + std::to_string(currentProcessId()) + " (" +
                                 programFileName() + ") since ",
                             0),
                  0u)
            << FolderLock::holderOf(folder.path());
    }
    EXPECT_TRUE(takenElsewhere(0));
}
