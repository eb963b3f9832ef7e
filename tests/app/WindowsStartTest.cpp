// pondus.exe started as the shop starts it: the real Windows platform, a real
// window on a display. Needs an X server under Wine (the Windows suite runs
// under xvfb-run).
#include "settings/IniFile.h"
#include "support/Process.h"
#include "support/StoreDatabase.h"
#include "support/TempFolder.h"

#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <windows.h>

namespace pondus::test {

namespace {

using namespace std::chrono_literals;

// The first visible top-level window with that caption.
HWND waitForWindow(const char* caption, std::chrono::seconds patience) {
    const auto until = std::chrono::steady_clock::now() + patience;
    while (std::chrono::steady_clock::now() < until) {
        HWND window = FindWindowA(nullptr, caption);
        if (window && IsWindowVisible(window))
            return window;
        std::this_thread::sleep_for(100ms);
    }
    return nullptr;
}

bool endsWithin(RunningProgram& program, std::chrono::seconds patience) {
    const auto until = std::chrono::steady_clock::now() + patience;
    while (program.running()) {
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(100ms);
    }
    return true;
}

} // namespace

TEST(WindowsStart, OpensItsWindowAndASecondStartEndsAtOnce) {
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X display for Wine: the Windows suite runs under xvfb-run";
    TempFolder app;
    StoreDatabase db{Engine::Sqlite, app.path()};
    IniFile(app.path() / "Scale.ini").writeString("GENERAL", "DEFAULT_SOURCE", "TILLV10");
    setEnvironment("PONDUS_APP_DIR", app.str().c_str());
    setEnvironment("QT_QPA_PLATFORM", "windows");
    RunningProgram first(PONDUS_EXE, {});
    ASSERT_TRUE(first.started());

    HWND window = waitForWindow("Pondus v10.4.2.3", 60s);
    ASSERT_NE(window, nullptr) << "no window with the caption \"Pondus v10.4.2.3\"";
    RECT client{};
    ASSERT_TRUE(GetClientRect(window, &client));
    EXPECT_EQ(client.right - client.left, 486);
    EXPECT_EQ(client.bottom - client.top, 431);

    RunningProgram second(PONDUS_EXE, {});
    ASSERT_TRUE(second.started());
    EXPECT_TRUE(endsWithin(second, 20s)) << "the second start did not end";
    EXPECT_TRUE(first.running());

    PostMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_TRUE(endsWithin(first, 20s)) << "the window did not close";
    setEnvironment("QT_QPA_PLATFORM", nullptr);
    setEnvironment("PONDUS_APP_DIR", nullptr);
}

} // namespace pondus::test
