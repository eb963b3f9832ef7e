#include "WindowFixture.h"
#include "app/ProgressDialog.h"

#include <QKeyEvent>
#include <QPixmap>
#include <QTimer>

namespace pondus::test {

namespace {

class KeyboardTest : public WindowTest {
protected:
    // The widgets Tab visits from the one with the focus until it comes back.
    std::vector<std::string> tabCycle() {
        const std::string start = focused();
        std::vector<std::string> visited{start};
        for (int step = 0; step < 30; ++step) {
            press(Qt::Key_Tab);
            if (focused() == start)
                return visited;
            visited.push_back(focused());
        }
        ADD_FAILURE() << "Tab never came back to " << start;
        return visited;
    }
};

// A key event as a window system delivers it, with its time in milliseconds.
void deliverKey(QWidget* receiver, QEvent::Type type, Qt::Key key, quint64 time) {
    QKeyEvent event(type, key, Qt::NoModifier, key == Qt::Key_Return ? "\r" : "");
    event.setTimestamp(time);
    QApplication::sendEvent(receiver, &event);
}

} // namespace

TEST_F(KeyboardTest, StartUpFocusIsOnTheTargetLabelWithAVisibleFrame) {
    set("GENERAL", "DEFAULT_TARGET", "CAS CL5200J");
    openActive();
    EXPECT_EQ(focused(), "lblISchida1");

    auto* label = widget<QLabel>("lblISchida1");
    const QImage withFocus = label->grab().toImage();
    widget<QWidget>("edtTarget")->setFocus();
    EXPECT_NE(label->grab().toImage(), withFocus);
}

TEST_F(KeyboardTest, TabFollowsTheScalePageTopToBottomLeftToRight) {
    struct Case {
        const char* source;
        const char* target;
        std::vector<std::string> cycle;
    } cases[] = {
        {"TILLV10",
         "CAS CL5200J",
         {"lblISchida1", "CheckBox1", "wwDBDateTimePicker1", "lblISchida2", "lblISchida4",
          "edtTarget", "SpeedButton2"}},
        {"BRAVUS",
         "CAS CL5000J",
         {"lblISchida1", "CheckBox1", "wwDBDateTimePicker1", "lblISchida2", "lblISchida3",
          "lblISchida4", "SpeedButton1", "edtSource"}},
    };
    for (const Case& c : cases) {
        set("GENERAL", "DEFAULT_SOURCE", c.source);
        set("GENERAL", "DEFAULT_TARGET", c.target);
        openActive();
        EXPECT_EQ(tabCycle(), c.cycle) << c.target;
    }
}

TEST_F(KeyboardTest, TabFollowsTheOptionsPage) {
    set("GENERAL", "DEFAULT_TARGET", "CAS CL5200J");
    openActive();
    click("lblISchida2");
    EXPECT_EQ(focused(), "cbTarget");
    // A group of choices is one stop; the arrow keys move within it.
    EXPECT_EQ(tabCycle(),
              (std::vector<std::string>{"cbTarget", "wwDBLookupCombo1", "wwDBDateTimePicker2",
                                        "RadioGroup1:1 KG", "RadioGroup2:1 KG", "CheckBoxBarPlu",
                                        "edtFixed1", "edtFixed2", "TeButton1", "TeButton2"}));
}

TEST_F(KeyboardTest, SendByKeyboardAloneFromStartUp) {
    set("GENERAL", "DEFAULT_SOURCE", "TILLV10");
    set("GENERAL", "DEFAULT_TARGET", "CAS CL5200J");
    set("CAS CL5200J", "TARGET_FILE", "Out.txt");
    set("CAS CL5200J", "TARGET_FILE_2", "List.txt");
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
    } cases[] = {{Qt::Key_Return, Qt::NoModifier},
                 {Qt::Key_Enter, Qt::KeypadModifier},
                 {Qt::Key_Space, Qt::NoModifier},
                 {Qt::Key_S, Qt::AltModifier}};
    for (const Case& c : cases) {
        std::filesystem::remove(app.path() / "Out.txt");
        openActive();
        press(c.key, c.modifiers);
        EXPECT_TRUE(std::filesystem::exists(app.path() / "Out.txt")) << c.key;
        EXPECT_EQ(stored("GENERAL", "DEFAULT_SOURCE"), "TILLV10");
    }
}

TEST_F(KeyboardTest, EscapeOnTheOptionsPageActsAsCancel) {
    set("GENERAL", "DEFAULT_TARGET", "CAS CL5200J");
    openActive();
    click("lblISchida2");
    auto* target = widget<QComboBox>("cbTarget");
    target->setCurrentIndex(target->findText("ISHIDA BC-3000"));
    emit target->activated(target->currentIndex());
    widget<QLineEdit>("edtFixed1")->setFocus();
    press(Qt::Key_Escape);

    EXPECT_EQ(currentPage()->windowTitle().toStdString(), "Scale");
    EXPECT_EQ(text("lblISchida1"), "CAS CL5200J");
    EXPECT_EQ(text("cbTarget"), "CAS CL5200J");
    EXPECT_EQ(stored("GENERAL", "FixedVal1"), "<missing>");
    EXPECT_EQ(focused(), "lblISchida1");
}

// Esc with the price-level list or a calendar open closes only that; the
// next Esc is Cancel, and no popup is left over the Scale page.
TEST_F(KeyboardTest, EscapeClosesAnOpenListOrCalendarFirst) {
    db.exec("INSERT INTO Mas_PriceLevel (M_Code, M_Desc, M_ODesc) VALUES ('P1', 'Retail', '');");
    for (const char* field : {"cbTarget", "wwDBLookupCombo1", "wwDBDateTimePicker2"}) {
        SCOPED_TRACE(field);
        set("GENERAL", "DEFAULT_TARGET", "CAS CL5200J");
        openActive();
        click("lblISchida2");
        auto* picker = widget<QWidget>(field);
        picker->setFocus();
        if (auto* list = qobject_cast<QComboBox*>(picker))
            list->showPopup();
        else // its arrow
            QTest::mouseClick(picker, Qt::LeftButton, {},
                              QPoint(picker->width() - 4, picker->height() / 2));
        QWidget* popup = QApplication::activePopupWidget();
        ASSERT_NE(popup, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));

        // Keys go to the open popup, as the window system sends them.
        QTest::keyClick(popup, Qt::Key_Escape);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        EXPECT_EQ(currentPage()->windowTitle().toStdString(), "Option");

        press(Qt::Key_Escape);
        EXPECT_EQ(currentPage()->windowTitle().toStdString(), "Scale");
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    }
}

// Alt+S sends from the Scale page only: on the Options page it is no text for
// the field with the focus and no change of model.
TEST_F(KeyboardTest, AltSDoesNothingOnTheOptionsPage) {
    set("GENERAL", "DEFAULT_TARGET", "CAS CL5200J");
    openActive();
    click("lblISchida2");
    widget<QComboBox>("cbTarget")->setFocus();
    press(Qt::Key_S, Qt::AltModifier);
    EXPECT_EQ(text("cbTarget"), "CAS CL5200J");
    EXPECT_EQ(currentPage()->windowTitle().toStdString(), "Option");
    press(Qt::Key_Escape);
    EXPECT_EQ(text("lblISchida1"), "CAS CL5200J");
    EXPECT_EQ(stored("GENERAL", "DEFAULT_TARGET"), "CAS CL5200J");
}

// A box closed by the Return key, as an operator closes it, must leave View
// Log answering for the rest of the run.
TEST_F(KeyboardTest, ViewLogAnswersAgainAfterAnErrorBoxClosedByKey) {
    set("GENERAL", "DEFAULT_TARGET", "CAS CL5000J");
    openActive();
    std::vector<std::string> shown;
    runDialog = [&](QDialog& dialog) {
        shown.push_back(dialog.windowTitle().toStdString());
        if (shown.size() > 3)
            return int(QDialog::Rejected);
        QTimer::singleShot(0, &dialog, [&dialog] {
            EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog, 2000));
            QWidget* focus = dialog.focusWidget();
            QTest::keyClick(focus ? focus : &dialog, Qt::Key_Return);
        });
        return dialog.exec();
    };
    for (int attempt = 1; attempt <= 3; ++attempt) {
        click("lblISchida3");
        QCoreApplication::processEvents();
        EXPECT_EQ(shown.size(), size_t(attempt));
    }
    EXPECT_EQ(shown, std::vector<std::string>(3, "Error"));
}

// Return closes the View Log error box on its press and is still held when
// the box has gone: an X server repeats it into the window as releases and
// presses of the same time, which the toolkit does not always mark as repeats.
// The target label has the focus again, and each such press used to start a
// send; the window stayed busy sending and View Log seemed dead.
TEST_F(KeyboardTest, ReturnHeldAfterClosingABoxNeitherSendsNorStopsViewLog) {
    set("GENERAL", "DEFAULT_SOURCE", "TILLV10");
    set("GENERAL", "DEFAULT_TARGET", "CAS CL5000J");
    openActive();
    std::vector<std::string> shown;
    runDialog = [&](QDialog& dialog) {
        shown.push_back(dialog.windowTitle().toStdString());
        if (shown.size() > 2 || dialog.windowTitle() != "Error")
            return int(QDialog::Rejected);
        QTimer::singleShot(0, &dialog, [&dialog] {
            EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog, 2000));
            QWidget* focus = dialog.focusWidget();
            deliverKey(focus ? focus : &dialog, QEvent::KeyPress, Qt::Key_Return, 1000);
        });
        return dialog.exec();
    };

    click("lblISchida3");
    ASSERT_EQ(shown, std::vector<std::string>{"Error"});
    // As a window manager does when the box has gone.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    ASSERT_EQ(focused(), "lblISchida1");
    QWidget* label = QApplication::focusWidget();
    for (quint64 time : {1500, 1533, 1566}) {
        deliverKey(label, QEvent::KeyRelease, Qt::Key_Return, time);
        deliverKey(label, QEvent::KeyPress, Qt::Key_Return, time);
    }
    deliverKey(label, QEvent::KeyRelease, Qt::Key_Return, 1580);
    QCoreApplication::processEvents();
    EXPECT_EQ(window->findChild<TdlgProgressing*>(), nullptr);
    EXPECT_EQ(shown, std::vector<std::string>{"Error"}) << "a send ran";

    click("lblISchida3");
    EXPECT_EQ(shown, (std::vector<std::string>{"Error", "Error"}));
}

} // namespace pondus::test
