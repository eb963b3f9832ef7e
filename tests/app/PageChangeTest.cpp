#include "WindowFixture.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QToolButton>
#include <cstdlib>

namespace pondus::test {

namespace {

// The part of two widgets' rectangles that lie over each other, in the
// window's coordinates.
QRect overlap(const QWidget* one, const QWidget* other, const QWidget* window) {
    return QRect(one->mapTo(window, QPoint(0, 0)), one->size())
        .intersected(QRect(other->mapTo(window, QPoint(0, 0)), other->size()));
}

} // namespace

// A double click on OK: its second click, where Close of the Scale page now
// is, does not close the window; a click there after the double-click time does.
TEST_F(WindowTest, TheSecondClickOfADoubleClickDoesNotActOnTheNewPage) {
    set("GENERAL", "DEFAULT_TARGET", "CAS CL5200J");
    openActive();
    click("lblISchida2");
    auto* ok = widget<QPushButton>("TeButton1");
    auto* close = widget<QToolButton>("lblISchida4");
    const QRect both = overlap(ok, close, window.get());
    ASSERT_FALSE(both.isEmpty()) << "OK does not lie over Close";
    const QPoint place = both.center();

    // Each click goes to the widget under the place, as the window system sends it.
    auto clickAt = [this, place] {
        QWidget* under = window->childAt(place);
        QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFrom(window.get(), place));
    };
    clickAt();
    ASSERT_EQ(currentPage()->windowTitle().toStdString(), "Scale");
    clickAt();
    EXPECT_TRUE(window->isVisible());

    QTest::qWait(QApplication::doubleClickInterval() + 100);
    clickAt();
    EXPECT_FALSE(window->isVisible());
}

// On an X server, Esc with the Scale Model or Price Level list open reaches the
// list first; it closes only the list, and the next Esc is Cancel. The keys
// come from the X server itself (xdotool), as an operator's do; the test runs
// on a virtual display (app_tests_x11) and skips elsewhere.
TEST_F(WindowTest, OnAnXServerEscapeWithAListOpenClosesOnlyTheList) {
    if (QGuiApplication::platformName() != "xcb" ||
        std::system("command -v xdotool >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "needs an X server and xdotool";
    db.exec("INSERT INTO Mas_PriceLevel (M_Code, M_Desc, M_ODesc) VALUES ('P1', 'Retail', '');");
    for (const char* list : {"cbTarget", "wwDBLookupCombo1"}) {
        SCOPED_TRACE(list);
        set("GENERAL", "DEFAULT_TARGET", "CAS CL5200J");
        open();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // Without a window manager, the X server gives the window the keyboard.
        const std::string focus = "xdotool windowfocus --sync " + std::to_string(window->winId());
        ASSERT_EQ(std::system(focus.c_str()), 0);
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        click("lblISchida2");
        widget<QComboBox>(list)->showPopup();
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(QApplication::activePopupWidget()));
        QTest::qWait(200);

        ASSERT_EQ(std::system("xdotool key Escape"), 0);
        EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }));
        QTest::qWait(300);
        EXPECT_EQ(currentPage()->windowTitle().toStdString(), "Option");

        ASSERT_EQ(std::system("xdotool key Escape"), 0);
        EXPECT_TRUE(QTest::qWaitFor([this] { return currentPage()->windowTitle() == "Scale"; }));
    }
}

} // namespace pondus::test
