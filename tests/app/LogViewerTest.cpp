/*
 * Tests the scale-log viewer that the main window opens for the model named in
 * GENERAL/DEFAULT_TARGET, and the readTextLines line reader. viewLog stores that target, opens the
 * window and installs an onDialog handler. It then clicks the button that opens the viewer. The
 * handler records the viewer's caption, its file description, its text, its read-only state and
 * whether its font is fixed-pitch. Files are written under the fixture's app folder, and boxes
 * holds the texts of any message boxes shown in place of the viewer. The last tests build a
 * ScaleLogViewer directly to exercise its find field and key handling.
 */
#include "WindowFixture.h"
#include "app/ScaleLogViewer.h"
#include "shell/ScaleLog.h"

#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QPushButton>

namespace pondus::test {

namespace {

class LogViewerTest : public WindowTest {
protected:
    // What the viewer showed: its caption and its text.
    std::string caption;
    // These fields are filled only by the handler, so they keep their start values when no viewer
    // opens.
    std::string files; // what the viewer says of its files
    std::string shown;
    // readOnly and fixedPitch start false, so a viewer that never opens fails the checks that
    // expect true.
    bool readOnly = false;
    bool fixedPitch = false;

    void viewLog(const char* target) {
        set("GENERAL", "DEFAULT_TARGET", target);
        open();
        onDialog = [this](QDialog& dialog) {
            // If some other dialog opens, the handler records a failure and rejects it, so the
            // test can go on.
            auto* viewer = qobject_cast<ScaleLogViewer*>(&dialog);
            EXPECT_NE(viewer, nullptr);
            if (!viewer)
                return int(QDialog::Rejected);
            caption = viewer->windowTitle().toStdString();
            files = viewer->findChild<QLabel*>("ViewerFiles")->text().toStdString();
            auto* text = viewer->findChild<QPlainTextEdit*>("ViewerText");
            shown = text->toPlainText().toStdString();
            readOnly = text->isReadOnly();
            QFontMetrics metrics(text->font());
            // A narrow glyph and a wide one have equal advances only in a monospaced font. For
            // example, both might be 8 pixels, where a proportional font would differ.
            fixedPitch = metrics.horizontalAdvance('i') == metrics.horizontalAdvance('W');
            return int(QDialog::Accepted);
        };
        // This button opens the viewer, which is the point at which the handler runs.
        click("lblISchida3");
    }
};

} // namespace

// With neither file present, the error names the log path as appName resolves it, and no viewer
// text is recorded.
TEST_F(LogViewerTest, NeitherFileNamesTheMissingLog) {
    viewLog("ISHIDA BC4000 (DIRECT SEND)");
    EXPECT_EQ(boxes, std::vector<std::string>{"Error: Scale Log Not Found !\r\n[" +
                                              appName("Log\\Temp\\IshidaDrvLogBC4000.log") + "]"});
    EXPECT_EQ(shown, "");
}

// Each model's viewer shows its own link log and sent data, never another
// model's; a model whose link program keeps no log says which key sets one.
TEST_F(LogViewerTest, EachModelShowsItsOwnFilesAndNamesThem) {
    // All the models' files exist side by side, so a viewer that read another model's file would
    // show the wrong text.
    app.write("Log/Temp/SendPlu2.txt", "ASTRA LIST\r\n");
    app.write("Log/Temp/IshidaDrvLog.log", "Sent 217 PLU lines\r\nfinished: OK\r\n");
    app.write("Log/Temp/SendPlu2BC4000.txt", "BC4000 LIST\r\n");
    app.write("Log/Temp/IshidaDrvLogBC4000.log", "BC4000 LOG\r\n");
    app.write("Scale/Cas/Plu-Down2-CL5000J.txt", "CAS LIST\r\n");
    struct Case {
        const char* target;
        std::string files;
        std::string shown;
    } cases[] = {
        {"ISHIDA ASTRA XT (DIRECT SEND)",
         "Log file: " + appName("Log\\Temp\\IshidaDrvLog.log") +
             "\nSent data: " + appName("Log\\Temp\\SendPlu2.txt"),
         "ASTRA LIST\n\nSent 217 PLU lines\nfinished: OK"},
        {"ISHIDA BC4000 (DIRECT SEND)",
         "Log file: " + appName("Log\\Temp\\IshidaDrvLogBC4000.log") +
             "\nSent data: " + appName("Log\\Temp\\SendPlu2BC4000.txt"),
         "BC4000 LIST\n\nBC4000 LOG"},
        {"CAS CL5000J",
         "No log file is set for CAS CL5000J: TARGET_LOG_FILE in its section [CAS CL5000J] "
         "sets one\nSent data: " +
             appName("Scale\\Cas\\Plu-Down2-CL5000J.txt"),
         "CAS LIST\n"},
    };
    // Each case opens the viewer afresh. The text is the sent-data lines, one empty line, then the
    // log lines, joined with line feeds. CR LF is read as one line end, so "CAS LIST\r\n" alone
    // shows as "CAS LIST\n".
    for (const Case& c : cases) {
        viewLog(c.target);
        EXPECT_TRUE(boxes.empty()) << c.target;
        EXPECT_EQ(caption, c.target);
        EXPECT_EQ(files, c.files);
        EXPECT_EQ(shown, c.shown) << c.target;
    }
}

TEST_F(LogViewerTest, AModelWithoutALogAndWithoutSentDataSaysWhichKeySetsOne) {
    viewLog("CAS CL5500J");
    EXPECT_EQ(boxes, std::vector<std::string>{
                         "Error: Scale Log Not Found !\r\nNo log file is set for CAS CL5500J: "
                         "TARGET_LOG_FILE in its section [CAS CL5500J] sets one"});
}

// The two sent lines and the empty separator join as "0001 APPLE\n0002 PEAR\n", because no log
// follows.
TEST_F(LogViewerTest, SentDataAloneIsShownWithAnEmptyLineAfterIt) {
    app.write("Log/Temp/SendPlu2.txt", "0001 APPLE\r\n0002 PEAR\r\n");
    viewLog("ISHIDA ASTRA XT (DIRECT SEND)");
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(caption, "ISHIDA ASTRA XT (DIRECT SEND)");
    EXPECT_EQ(shown, "0001 APPLE\n0002 PEAR\n");
    EXPECT_TRUE(readOnly);
    EXPECT_TRUE(fixedPitch);
}

TEST_F(LogViewerTest, BothFilesShowSentDataThenTheLog) {
    app.write("Log/Temp/SendPlu2.txt", "0001 APPLE\r\n");
    // A lone LF also ends a line. Reading stops at byte 1A, and since nothing precedes it on its
    // line, no further line is added.
    app.write("Log/Temp/IshidaDrvLog.log", "connected\nsent 1\r\n\x1A garbage after the end");
    viewLog("ISHIDA ASTRA XT (DIRECT SEND)");
    EXPECT_EQ(shown, "0001 APPLE\n\nconnected\nsent 1");
}

// TARGET_LOG_FILE and TARGET_FILE_2 in the model's own section name its two files, relative to the
// app folder.
TEST_F(LogViewerTest, NamesComeFromTheTargetSection) {
    set("CAS CL5500J", "TARGET_LOG_FILE", "Scale\\CL5500\\Link.log");
    set("CAS CL5500J", "TARGET_FILE_2", "Scale\\CL5500\\List.txt");
    // Both files exist but are empty, so the text is nothing but the separator joined with no
    // other lines.
    app.write("Scale/CL5500/Link.log", "");
    app.write("Scale/CL5500/List.txt", "");
    viewLog("CAS CL5500J");
    // Just the empty separator line.
    EXPECT_EQ(caption, "CAS CL5500J");
    EXPECT_EQ(shown, "");
}

// A log without sent data is refused as a missing file. No viewer opens, so the caption stays
// empty.
TEST_F(LogViewerTest, LogWithoutSentDataIsAFileErrorNamingTheFile) {
    app.write("Log/Temp/IshidaDrvLog.log", "connected\r\n");
    viewLog("ISHIDA ASTRA XT (DIRECT SEND)");
    EXPECT_EQ(boxes, std::vector<std::string>{
                         "Pondus: File not found: " + appName("Log\\Temp\\SendPlu2.txt") + "."});
    EXPECT_EQ(caption, "");
}

TEST_F(LogViewerTest, FindSelectsTheNextOccurrence) {
    QFont font("Courier New");
    // Built directly with a caption and the text to show, so no files are read.
    ScaleLogViewer viewer("CAS CL5000J", "", "alpha\nbeta\nalpha", font, nullptr);
    auto* text = viewer.findChild<QPlainTextEdit*>("ViewerText");
    viewer.findChild<QLineEdit*>("FindText")->setText("alpha");
    viewer.findChild<QPushButton*>("FindNext")->click();
    EXPECT_EQ(text->textCursor().selectionStart(), 0);
    viewer.findChild<QPushButton*>("FindNext")->click();
    // 11 is the offset of the second "alpha": "alpha\n" takes 6 characters and "beta\n" takes 5.
    EXPECT_EQ(text->textCursor().selectionStart(), 11);
    // From the last match, the search wraps to the top and still reports success.
    EXPECT_TRUE(viewer.findNext()); // round to the top again
    EXPECT_EQ(text->textCursor().selectionStart(), 0);
    viewer.findChild<QLineEdit*>("FindText")->setText("gamma");
    // A word that does not occur makes findNext return false.
    EXPECT_FALSE(viewer.findNext());
}

// Enter in the find field finds the next occurrence; the viewer stays open.
TEST_F(LogViewerTest, EnterInTheFindFieldFindsTheNextOccurrence) {
    ScaleLogViewer viewer("CAS CL5000J", "", "alpha\nbeta\nalpha", QFont("Courier New"), nullptr);
    viewer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
    auto* find = viewer.findChild<QLineEdit*>("FindText");
    find->setFocus();
    QTest::keyClicks(find, "alpha");
    // Return and Enter each search once: the first lands on offset 0 and the second on 11, and
    // neither closes the dialog.
    QTest::keyClick(find, Qt::Key_Return);
    QTest::keyClick(find, Qt::Key_Enter);
    EXPECT_TRUE(viewer.isVisible());
    EXPECT_EQ(viewer.result(), QDialog::Rejected); // not ended: no result set
    EXPECT_EQ(viewer.findChild<QPlainTextEdit*>("ViewerText")->textCursor().selectionStart(), 11);
    // Escape closes the viewer.
    QTest::keyClick(find, Qt::Key_Escape);
    EXPECT_FALSE(viewer.isVisible());
}

// A lone CR stays inside its line, and a final line end adds no empty line. An empty file gives no
// lines at all, bytes above 7F pass through unchanged, and byte 1A ends the reading.
TEST(ScaleLogLines, EndAtLineFeedOrCrLfAndStopAtByte1A) {
    struct Case {
        const char* bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {}},
        {"one", {"one"}},
        {"one\r\ntwo", {"one", "two"}},
        {"one\n\ntwo\n", {"one", "", "two"}},
        {"\r\n", {""}},
        {"one\rtwo\r\n", {"one\rtwo"}},
        {"one\x1A\r\ntwo", {"one"}},
        {"\xC9t\xE9\r\n", {"\xC9t\xE9"}},
    };
    // One folder serves every case, and each case overwrites Lines.txt before reading it.
    TempFolder folder;
    for (const Case& c : cases) {
        folder.write("Lines.txt", c.bytes);
        EXPECT_EQ(readTextLines((folder.path() / "Lines.txt").string()), c.lines) << c.bytes;
    }
}

} // namespace pondus::test
