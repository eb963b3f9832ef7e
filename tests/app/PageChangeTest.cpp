#include "WindowFixture.h"

#include <QPushButton>
#include <QToolButton>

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

} // namespace pondus::test
