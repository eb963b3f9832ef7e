/*
 * Drives a shown LogPane with Google Test: the fixture appends numbered lines, and each test
 * checks the text, the line count and the vertical scroll bar after the event loop has run. A
 * running counter numbers the lines, so expectedText can rebuild the whole content, and
 * endPosition gives the scroll value at which the last line sits at the bottom. The tests cover
 * following the end across batches, keeping a position the operator scrolled back to, showing a
 * lone high byte as one character, and copying a selection.
 */
#include "app/LogPane.h"

#include <QApplication>
#include <QClipboard>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>
#include <string>

namespace pondus::test {

namespace {

class LogPaneTest : public ::testing::Test {
protected:
    // Resized and shown in the constructor, so the scroll bar's page step comes from a real
    // viewport height.
    LogPane pane{nullptr};
    int appended = 0;

    LogPaneTest() {
        pane.resize(240, 120);
        pane.show();
    }

    void append(int count) {
        for (int i = 0; i < count; ++i)
            pane.appendLine("line " + std::to_string(++appended));
    }
    // Every line appended so far, as the pane should show them.
    QString expectedText() const {
        QStringList lines;
        for (int n = 1; n <= appended; ++n)
            lines.append(QString("line %1").arg(n));
        return lines.join('\n');
    }
    QScrollBar& bar() { return *pane.verticalScrollBar(); }
    // The last scroll position: the last line at the bottom of the pane.
    int endPosition() { return std::max(0, pane.lineCount() - bar().pageStep()); }
};

} // namespace

// The batch of 0 checks that an empty append still leaves the view at the end.
TEST_F(LogPaneTest, EveryLineStaysInOrderAndTheViewFollowsAtTheNextPass) {
    // Batches of every size, each followed by a pass of the event loop, as an
    // export's repaints give them; the end stays in view throughout.
    for (int batch : {3, 1, 0, 40, 7, 250}) {
        append(batch);
        EXPECT_EQ(pane.lineCount(), appended);
        // The scroll checks run only after this pass, because the view follows at the next pass
        // and not during appendLine.
        QCoreApplication::processEvents();
        // The batches add up to 301 lines, so with a page step of 5 the last pass would expect a
        // maximum of 301 - 5 = 296.
        EXPECT_EQ(bar().maximum(), endPosition()) << "after " << appended;
        EXPECT_EQ(bar().value(), bar().maximum()) << "after " << appended;
    }
    // 301 lines cannot fit in a pane 120 pixels high, so the range has to be non-empty.
    EXPECT_GT(bar().maximum(), 0);
    EXPECT_EQ(pane.toPlainText(), expectedText());

    pane.clear();
    QCoreApplication::processEvents();
    EXPECT_EQ(pane.lineCount(), 0);
    EXPECT_EQ(pane.toPlainText(), "");
    EXPECT_EQ(bar().maximum(), 0);
}

TEST_F(LogPaneTest, AViewScrolledBackStaysWhereTheOperatorLeftIt) {
    // Scroll back from the end, then check that new lines leave that position alone.
    append(100);
    QCoreApplication::processEvents();
    bar().setValue(10);
    append(50);
    QCoreApplication::processEvents();
    // The range grows with the 50 new lines, but the value the operator chose stays at 10.
    EXPECT_EQ(bar().value(), 10);
    EXPECT_EQ(bar().maximum(), endPosition());
}

TEST_F(LogPaneTest, ShopCodePageBytesShowAsTheirOwnCharacters) {
    // Byte C9 followed by a space is not valid UTF-8, yet the pane must show it as É and not as a
    // replacement character.
    pane.appendLine("10001 PAT\xC9 DE CAMPAGNE 12.50");
    EXPECT_EQ(pane.line(0), QString::fromUtf8("10001 PATÉ DE CAMPAGNE 12.50"));
}

TEST_F(LogPaneTest, SelectedLinesAreCopiedWhole) {
    append(5);
    QCoreApplication::processEvents();
    const int lineHeight = pane.fontMetrics().lineSpacing();
    // A point 20 pixels in, halfway down the given row. This assumes that the rows start at the
    // top of the viewport.
    auto lineCentre = [&](int index) { return QPoint(20, index * lineHeight + lineHeight / 2); };

    QTest::mouseClick(pane.viewport(), Qt::LeftButton, {}, lineCentre(1));
    QTest::mouseClick(pane.viewport(), Qt::LeftButton, Qt::ShiftModifier, lineCentre(3));
    EXPECT_EQ(pane.selectedText(), "line 2\nline 3\nline 4");
    QTest::keyClick(&pane, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "line 2\nline 3\nline 4");

    // Ctrl+A selects the whole log, so the selection matches everything appended.
    QTest::keyClick(&pane, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(pane.selectedText(), expectedText());
}

} // namespace pondus::test
