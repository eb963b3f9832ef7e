/*
 * Drives the SEND action, started by clicking lblISchida1, from stock rows in the store tables to
 * the scale file, the dialogs and the stored settings. itemStatements writes three rows per item,
 * linked by M_PluLinkID: a stock row, a price at level P1, and a weight row. sendSettings stores
 * the source, the target and P1 as the price level, and each test then opens the window and
 * clicks. onBox runs while a message box is still up, which lets a test look at the progress
 * dialog, the log panes or a close request in the middle of an export. onDialog answers file
 * dialogs in place of an operator. On non-Windows systems, LinkWatchTest replaces the CAS link
 * program with a shell script so the status bar and the history can be followed while it runs and
 * after it ends.
 */
#include "WindowFixture.h"
#include "app/Controls.h"
#include "app/LogPane.h"
#include "app/ProgressDialog.h"
#include "shell/History.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QProgressBar>
#include <QPushButton>
#include <fstream>
#include <sstream>

namespace pondus::test {

namespace {

class SendTest : public WindowTest {
protected:
    // The price goes into the SQL unquoted, so it has to be a numeric literal such as 2.50 or
    // 1e300. The PLU code doubles as the barcode, and the description is "Item " followed by the
    // PLU code.
    static std::string itemStatements(const std::string& link, const std::string& plu,
                                      const std::string& price) {
        return "INSERT INTO Mas_Stock (M_PluLinkID, M_PluCode, M_Barcode, M_Desc, M_Type) "
               "VALUES ('" +
               link + "', '" + plu + "', '" + plu + "', 'Item " + plu +
               "', 'PW');\n"
               "INSERT INTO Mas_Stock_Price (M_PluLinkID, M_Price, M_DiscPrice, M_DateActive, "
               "M_TimeActive, M_Level, M_Qty, M_OfQty) VALUES ('" +
               link + "', " + price +
               ", 0, 'F', 'F', 'P1', 1, 1);\n"
               "INSERT INTO Mas_Stock_Weight (M_PluLinkID, M_Status) VALUES ('" +
               link + "', 'W');\n";
    }
    void item(const std::string& link, const std::string& plu, const std::string& price) {
        db.exec(itemStatements(link, plu, price));
    }
    // Items L1001 on, the nth with the PLU code 20000 + n; the one numbered
    // failing has a price beyond any money amount, which stops the export there.
    void items(int count, int failing = 0) {
        std::string script;
        // For n = 1 the link is L1001 and the PLU code is 20001; for n = 300 they are L1300 and
        // 20300.
        for (int n = 1; n <= count; ++n)
            script += itemStatements("L" + std::to_string(1000 + n), std::to_string(20000 + n),
                                     n == failing ? "1e300" : "2.50");
        db.exec(script);
    }
    // Both panes as they read after the first count records: "# n", then the
    // record in Memo1 and its line of the scale file in Memo2.
    void expectPanesUpTo(int count, const std::vector<std::string>& fileLines) {
        auto* memo1 = widget<LogPane>("Memo1");
        auto* memo2 = widget<LogPane>("Memo2");
        // Each record takes two lines, so 199 records leave 398 lines in each pane.
        ASSERT_EQ(memo1->lineCount(), 2 * count);
        ASSERT_EQ(memo2->lineCount(), 2 * count);
        for (int n = 1; n <= count; ++n) {
            const std::string number = "# " + std::to_string(n);
            const std::string plu = std::to_string(20000 + n);
            EXPECT_EQ(memo1->line(2 * n - 2).toStdString(), number);
            EXPECT_EQ(memo1->line(2 * n - 1).toStdString(), plu + " Item " + plu + " 250");
            EXPECT_EQ(memo2->line(2 * n - 2).toStdString(), number);
            // The error case passes no file lines, so only the "# n" line of Memo2 is checked
            // there.
            if (size_t(n) <= fileLines.size()) {
                EXPECT_EQ(memo2->line(2 * n - 1).toStdString(), fileLines[n - 1]);
            }
        }
    }
    std::vector<std::string> fileLines(const std::string& name) const {
        std::vector<std::string> lines;
        std::istringstream text(app.read(name));
        for (std::string line; std::getline(text, line);)
            lines.push_back(line.substr(0, line.find('\r')));
        return lines;
    }
    void sendSettings(const char* source, const char* target) {
        set("GENERAL", "DEFAULT_SOURCE", source);
        set("GENERAL", "DEFAULT_TARGET", target);
        set("GENERAL", "DEFAULT_PRICE", "P1");
    }
};

} // namespace

TEST_F(SendTest, ClickOnTheBigLabelRunsSend) {
    item("L1", "10001", "12.50");
    item("L2", "10002", "3.10");
    sendSettings("TILLV10", "ISHIDA BC-3000");
    open();
    widget<QLineEdit>("edtTarget")->setText("Out.txt");

    bool progressShown = false;
    // This runs while the completion box is open, so the dialog can still be inspected.
    onBox = [&](QMessageBox&) {
        // "Data Export Completed" comes while the progress dialog is still up.
        auto* progress = window->findChild<TdlgProgressing*>();
        ASSERT_NE(progress, nullptr);
        progressShown = progress->isVisible();
        EXPECT_EQ(progress->windowTitle().toStdString(), "Progressing");
        EXPECT_EQ(progress->findChild<QProgressBar*>("Gauge1")->maximum(), 100);
        // The gauge stands at its maximum of 100 when completion is announced.
        EXPECT_EQ(progress->findChild<QProgressBar*>("Gauge1")->value(), 100);
    };
    click("lblISchida1");

    EXPECT_EQ(boxes, std::vector<std::string>{"Pondus: Data Export Completed"});
    EXPECT_TRUE(progressShown);
    // After the click returns, no progress dialog child is left under the window.
    EXPECT_EQ(window->findChild<TdlgProgressing*>(), nullptr);
    const std::string output = app.read("Out.txt");
    // Two items give exactly two newline-ended lines in the file.
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 2) << output;
    EXPECT_NE(output.find("10001"), std::string::npos);
    EXPECT_EQ(stored("GENERAL", "DEFAULT_SOURCE"), "TILLV10");
    EXPECT_EQ(stored("GENERAL", "DEFAULT_TARGET"), "ISHIDA BC-3000");
    EXPECT_EQ(stored("ISHIDA BC-3000", "TARGET_FILE"), "Out.txt");
    // A send stores the source, the target, the target file and the source file, even though the
    // TillV10 source row is hidden.
    EXPECT_EQ(stored("TILLV10", "SOURCE_FILE"), appName("Data\\Scale\\Scale.txt"));
    EXPECT_TRUE(widget<LogPane>("Memo1")->toPlainText().startsWith("# 1"));
    // BitBtn1 is enabled again once the send is over.
    EXPECT_TRUE(widget<QPushButton>("BitBtn1")->isEnabled());
}

TEST_F(SendTest, BothPanesHoldEveryRecordInOrder) {
    items(300);
    sendSettings("TILLV10", "ISHIDA BC-3000");
    open();
    widget<QLineEdit>("edtTarget")->setText("Out.txt");
    click("lblISchida1");

    EXPECT_EQ(boxes, std::vector<std::string>{"Pondus: Data Export Completed"});
    const std::vector<std::string> lines = fileLines("Out.txt");
    ASSERT_EQ(lines.size(), 300u);
    expectPanesUpTo(300, lines);
}

TEST_F(SendTest, AnErrorBoxFindsThePanesCompleteUpToTheFailingRecord) {
    // Item 200 carries 1e300, so 199 records are done when the error box appears.
    items(300, 200);
    sendSettings("TILLV10", "ISHIDA BC-3000");
    open();
    widget<QLineEdit>("edtTarget")->setText("Out.txt");
    // The panes must already hold the 199 finished records while the error box is up, not only
    // after it closes.
    onBox = [&](QMessageBox&) { expectPanesUpTo(199, {}); };
    click("lblISchida1");

    ASSERT_EQ(boxes.size(), 1u);
    // An rfind starting at position 0 is a starts-with test, so text after the prefix can vary.
    EXPECT_EQ(boxes[0].rfind("Pondus: Floating point overflow", 0), 0u) << boxes[0];
}

// Every record asks for a repaint; the gauge and the window follow at most
// about 30 times a second, however fast the records come.
TEST_F(SendTest, TheGaugeAndTheWindowRepaintAtMostThirtyTimesASecond) {
    items(300);
    sendSettings("TILLV10", "ISHIDA BC-3000");
    open();
    widget<QLineEdit>("edtTarget")->setText("Out.txt");
    QCoreApplication::processEvents();

    struct PaintCounter : QObject {
        int gauge = 0;
        int window = 0;
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::Paint) {
                gauge += watched->objectName() == "Gauge1";
                window += watched->objectName() == "frmPonder";
            }
            // Returning false lets every paint go on to its widget; the filter only counts.
            return false;
        }
    } paints;
    // An application-wide filter sees the paint events of every widget, including the gauge inside
    // the progress dialog.
    QCoreApplication::instance()->installEventFilter(&paints);
    QElapsedTimer elapsed;
    elapsed.start();
    click("lblISchida1");
    // One frame per 33 ms is about 30 a second, plus 4 frames of slack. An export that takes 990
    // ms allows 30 + 4 = 34 paints of each.
    const qint64 allowed = elapsed.elapsed() / 33 + 4;
    // Counting stops at the end of the measured interval, so the counts match what allowed was
    // computed from.
    QCoreApplication::instance()->removeEventFilter(&paints);

    EXPECT_EQ(boxes, std::vector<std::string>{"Pondus: Data Export Completed"});
    EXPECT_GT(paints.gauge, 0);
    EXPECT_LE(paints.gauge, allowed);
    EXPECT_LE(paints.window, allowed);
}

TEST_F(SendTest, CloseAskedForDuringAnExportWaitsUntilItHasReturned) {
    item("L1", "10001", "12.50");
    sendSettings("TILLV10", "ISHIDA BC-3000");
    open();
    widget<QLineEdit>("edtTarget")->setText("Out.txt");
    bool openDuringExport = false;
    onBox = [&](QMessageBox&) {
        // The close request comes from inside the export, while its completion box is still open.
        window->close();
        openDuringExport = window->isVisible();
    };
    click("lblISchida1");
    // The window was still visible right after close(), so the close waited for the export.
    EXPECT_TRUE(openDuringExport);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(boxes, std::vector<std::string>{"Pondus: Data Export Completed"});
}

TEST_F(SendTest, RefusedSendsStoreNothing) {
    struct Case {
        const char* source;
        const char* target;
        bool withAlias;
        const char* box;
    } cases[] = {
        {"TILLV10", "CAS CL5200J", false, "Error: No Alias : [POSAPP]"},
        {"BRAVUS", "SCALELINK PRO V3", true, "Error: Model No Supported !"},
    };
    for (const Case& c : cases) {
        sendSettings(c.source, c.target);
        open();
        if (!c.withAlias)
            std::filesystem::rename(app.path() / "Alias.ini", app.path() / "Alias.off");
        set("GENERAL", "DEFAULT_SOURCE", "before");
        boxes.clear();
        click("lblISchida1");
        EXPECT_EQ(boxes, std::vector<std::string>{c.box});
        EXPECT_EQ(stored("GENERAL", "DEFAULT_SOURCE"), "before");
        // The alias file is put back so the next case starts with it.
        if (!c.withAlias)
            std::filesystem::rename(app.path() / "Alias.off", app.path() / "Alias.ini");
    }
}

TEST_F(SendTest, BlankTargetLabelDoesNothing) {
    sendSettings("TILLV10", "");
    open();
    click("lblISchida1");
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(stored("GENERAL", "DEFAULT_SOURCE"), "TILLV10");
    // With a blank target, the values written at start-up stay unchanged and no box appears.
    EXPECT_EQ(stored("TILLV10", "SOURCE_FILE"), appName("Data\\Scale\\Scale.txt"));
}

TEST_F(SendTest, FilePickersFillTheTargetFileField) {
    sendSettings("TILLV10", "CAS CL5200J");
    open();
    auto* field = widget<QLineEdit>("edtTarget");
    const std::string chosen = (app.path() / "Chosen.txt").string();

    struct Case {
        const char* picker;
        QFileDialog::AcceptMode mode;
        bool accept;
    } cases[] = {
        {"opdSource", QFileDialog::AcceptOpen, true},
        {"SaveTarget", QFileDialog::AcceptSave, false},
        {"SaveTarget", QFileDialog::AcceptSave, true},
    };
    for (const Case& c : cases) {
        // The file exists, so the open-mode picker can select it.
        app.write("Chosen.txt", "");
        field->setText("before");
        // The returned value stands for the dialog's result, so a rejection must leave the field
        // as it was.
        onDialog = [&](QDialog& dialog) {
            auto* picker = qobject_cast<QFileDialog*>(&dialog);
            EXPECT_NE(picker, nullptr);
            if (!picker)
                return int(QDialog::Rejected);
            EXPECT_EQ(picker->objectName().toStdString(), c.picker);
            EXPECT_EQ(picker->acceptMode(), c.mode);
            EXPECT_EQ(picker->nameFilters(), QStringList({"Text file (*.txt)", "Any file (*.*)"}));
            picker->selectFile(QString::fromStdString(chosen));
            return int(c.accept ? QDialog::Accepted : QDialog::Rejected);
        };
        if (c.mode == QFileDialog::AcceptOpen)
            QTest::mouseDClick(field, Qt::LeftButton);
        else
            click("SpeedButton2");
        // A rejected save picker leaves "before" even though a file was selected in it.
        EXPECT_EQ(field->text().toStdString(), c.accept ? chosen : "before") << c.picker;
    }
}

TEST_F(SendTest, DisabledTargetFileFieldOpensNoPicker) {
    sendSettings("TILLV10", "CAS CL5000J");
    open();
    auto* field = widget<QLineEdit>("edtTarget");
    // CAS CL5000J starts with the target file field disabled, so a double click on it must open
    // nothing.
    ASSERT_FALSE(field->isEnabled());
    int pickers = 0;
    onDialog = [&](QDialog&) {
        ++pickers;
        return int(QDialog::Rejected);
    };
    QTest::mouseDClick(field, Qt::LeftButton);
    EXPECT_EQ(pickers, 0);
}

TEST_F(SendTest, CloseAndTheHiddenCancelButtonCloseTheWindow) {
    for (const char* name : {"lblISchida4", "BitBtn2"}) {
        open();
        if (std::string(name) == "BitBtn2")
            widget<QPushButton>(name)->click();
        else
            click(name);
        EXPECT_FALSE(window->isVisible()) << name;
    }
}

// A store database that cannot be read fails the send once: the box names
// the database, no follow-on error comes after it, and the history keeps it.
TEST_F(SendTest, AnUnreadableStoreDatabaseIsTheErrorShownAndRecorded) {
    sendSettings("TILLV10", "ISHIDA BC-3000");
    // 4096 bytes of 'x' do not form a SQLite file, so opening the store database fails.
    std::ofstream(app.path() / "Damaged.db", std::ios::binary) << std::string(4096, 'x');
    app.write("Alias.ini", "[POSAPP]\r\nDRIVER=SQLITE\r\nDATABASE=Damaged.db\r\n");
    open();
    // The failure is already reported once, when the window opens.
    ASSERT_EQ(boxes.size(), 1u);
    click("lblISchida1");
    ASSERT_EQ(boxes.size(), 2u) << boxes.back();
    // The send repeats the same box exactly and adds no second, different error.
    EXPECT_EQ(boxes[1], boxes[0]);
    EXPECT_NE(boxes[1].find("Damaged.db"), std::string::npos) << boxes[1];
    std::vector<HistoryEntry> runs = readHistory(app.str(), std::nullopt, 1);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].outcome, "error");
    // The history keeps the message without the "Pondus: " prefix the box adds.
    EXPECT_EQ("Pondus: " + runs[0].message, boxes[1]);
    // BitBtn1 is enabled again after the failed send.
    EXPECT_TRUE(widget<QPushButton>("BitBtn1")->isEnabled());
}

#ifndef _WIN32
namespace {

// A send to the CAS CL5000J whose link program waits for the file "go" in
// the app folder, then ends with status 3.
class LinkWatchTest : public SendTest {
protected:
    void SetUp() override {
        item("L1", "10001", "12.50");
        item("L2", "10002", "3.10");
        // Every weight row gets this status before the send.
        db.exec("UPDATE Mas_Stock_Weight SET M_Status = '10070';");
        sendSettings("TILLV10", "CAS CL5000J");
        // The script polls every 0.05 s for "go" in its working directory, appends one line to the
        // log, then exits with 3.
        app.write("Scale/Cas/CasLink.exe", "#!/bin/sh\n"
                                           "while [ ! -e go ]; do sleep 0.05; done\n"
                                           "echo 'sent 2 PLU' >> Scale/Cas/Link.log\n"
                                           "exit 3\n");
        // owner_all replaces the permissions with read, write and execute for the owner, which
        // makes the script runnable.
        std::filesystem::permissions(app.path() / "Scale/Cas/CasLink.exe",
                                     std::filesystem::perms::owner_all);
        set("CAS CL5000J", "TARGET_LOG_FILE", "Scale\\Cas\\Link.log");
        for (auto [key, value] : {std::pair{"SOURCE_PLUL", "5"},
                                  {"SOURCE_PRICEL", "6"},
                                  {"SOURCE_DESCL", "20"},
                                  {"Dept", "1"},
                                  {"SalesMode", "0"},
                                  {"PackDate", "0"},
                                  {"ShelfLife", "0"},
                                  {"FixedPrice", "0"}})
            set("CAS CL5000J", key, value);
    }
    std::string status() const {
        return widget<StatusPanels>("StatusPanels")->panelText(0).toStdString();
    }
    std::optional<LinkOutcome> recordedOutcome() const {
        std::vector<HistoryEntry> runs = readHistory(app.str(), "CAS CL5000J", 1);
        // The result is empty when there is no run or the run has no link-program entry; otherwise
        // it is whatever outcome that entry holds.
        if (runs.empty() || !runs[0].linkProgram)
            return std::nullopt;
        return runs[0].linkProgram->outcome;
    }
};

} // namespace

// The send returns while the link program runs; the status bar says what was
// sent, then how the program ended, and the history records that as a send
// that waited for it does.
TEST_F(LinkWatchTest, TheStatusBarFollowsTheLinkProgramAndTheHistoryRecordsItsEnd) {
    open();
    click("lblISchida1");
    // boxes.front() is evaluated only when the assertion fails, that is, when the list is not
    // empty.
    ASSERT_TRUE(boxes.empty()) << boxes.front();
    const std::string sent = status();
    EXPECT_NE(sent.find(" CAS CL5000J: 2 items sent, link program started"), std::string::npos)
        << sent;
    // The script is still waiting for "go", so no outcome is recorded yet.
    EXPECT_EQ(recordedOutcome(), std::nullopt);

    app.write("go", "");
    ASSERT_TRUE(
        QTest::qWaitFor([this] { return status().find("exited") != std::string::npos; }, 20000))
        << status();
    // 7 is the length of " after ", so only the run time after it is taken from the status itself.
    // "… status 3 after 1.2 s" compares everything up to "after " exactly.
    EXPECT_EQ(status(), "CAS CL5000J: The link program exited with status 3 after " +
                            status().substr(status().find(" after ") + 7));
    std::optional<LinkOutcome> outcome = recordedOutcome();
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->exitCode, 3);
    EXPECT_FALSE(outcome->stillRunning);
    EXPECT_EQ(outcome->logLines, std::vector<std::string>{"sent 2 PLU"});
}

// Closing the window does not wait for the link program, and its end is still
// recorded while the process lives.
TEST_F(LinkWatchTest, ClosingTheWindowDoesNotWaitForTheLinkProgram) {
    open();
    click("lblISchida1");
    ASSERT_TRUE(boxes.empty()) << boxes.front();
    // close() returns true at once, even though the link program is still running.
    EXPECT_TRUE(window->close());
    // With the window destroyed, only the process is left to record the end.
    window.reset();
    EXPECT_EQ(recordedOutcome(), std::nullopt);

    app.write("go", "");
    ASSERT_TRUE(QTest::qWaitFor([this] { return recordedOutcome().has_value(); }, 20000));
    EXPECT_EQ(recordedOutcome()->exitCode, 3);
}
#endif

} // namespace pondus::test
