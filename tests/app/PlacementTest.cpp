/*
 * Checks that the window's layout stays put and that its popups open next to their fields.
 * actionPlaces records the window-relative top-left corner of the Scale page's four action labels
 * and its Changed Since row. The first test compares that map across start-ups with each target
 * model, across a blank target, and across model changes made on the Options page, using choose to
 * act as an operator's pick would. expectBesideItsField checks a popup against the window frame,
 * the screen's available area and its field's global rectangle, and serves both the price-level
 * list and the two date-picker calendars.
 */
#include "WindowFixture.h"
#include "app/Controls.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QScreen>
#include <QToolButton>
#include <map>

namespace pondus::test {

namespace {

class PlacementTest : public WindowTest {
protected:
    // Where the Scale page's actions are, in the window.
    std::map<std::string, QPoint> actionPlaces() const {
        // Positions read without this would still be the ones from before the last relayout, so
        // the comparison with the reference would fail.
        QCoreApplication::processEvents(); // the layouts follow a hidden widget
        std::map<std::string, QPoint> places;
        for (const char* name : {"lblISchida1", "lblISchida2", "lblISchida3", "lblISchida4",
                                 "CheckBox1", "wwDBDateTimePicker1"})
            places[name] = widget<QWidget>(name)->mapTo(window.get(), QPoint(0, 0));
        return places;
    }
    void choose(const QString& model) const {
        auto* target = widget<QComboBox>("cbTarget");
        target->setCurrentIndex(target->findText(model));
        // setCurrentIndex alone does not emit activated, which Qt sends only for a user's choice,
        // so the signal is emitted by hand for code that reacts to a pick.
        emit target->activated(target->currentIndex());
    }
    static QStringList models() {
        return {"ISHIDA BC-3000",
                "BIZERBA BC-815",
                "SCALELINK PRO V3",
                "SCALELINK PRO V31I",
                "ISHIDA ASTRA XT (DIRECT SEND)",
                "ISHIDA BC4000 (DIRECT SEND)",
                "CAS CL5000J",
                "CAS CL5500J",
                "CAS CL5200J"};
    }
    // The popup lies within the window and right beside its field, above or below.
    void expectBesideItsField(const QWidget* popup, const QWidget* field) const {
        ASSERT_TRUE(popup->isVisible());
        const QRect place = popup->geometry();
        const QRect frame = window->frameGeometry();
        // A popup is a top-level window whose geometry is in global coordinates, so the field's
        // rectangle is mapped to global coordinates too.
        const QRect fieldPlace(field->mapToGlobal(QPoint(0, 0)), field->size());
        EXPECT_TRUE(frame.contains(place))
            << field->objectName().toStdString() << ": popup " << place.x() << "," << place.y()
            << " " << place.width() << "x" << place.height() << ", window " << frame.x() << ","
            << frame.y() << " " << frame.width() << "x" << frame.height();
        EXPECT_TRUE(window->screen()->availableGeometry().contains(place));
        // QRect::bottom is top + height - 1. A field at y 100 with height 20 has bottom 119, so a
        // popup below it starts at 120 and one above it ends at 99.
        EXPECT_TRUE(place.top() == fieldPlace.bottom() + 1 ||
                    place.bottom() == fieldPlace.top() - 1)
            << field->objectName().toStdString();
    }
};

} // namespace

TEST_F(PlacementTest, ActionsKeepTheirPlacesForEveryTargetModel) {
    set("GENERAL", "DEFAULT_TARGET", "CAS CL5000J");
    open();
    const std::map<std::string, QPoint> reference = actionPlaces();
    // The appended empty string adds a start-up with a blank target after the nine models.
    const QStringList startTargets = models() << "";
    for (const QString& model : startTargets) {
        set("GENERAL", "DEFAULT_TARGET", model.toStdString());
        open();
        EXPECT_EQ(actionPlaces(), reference) << "start-up with " << model.toStdString();
    }
    // A change on the Options page also hides the Changed Since row.
    for (const QString& model : models()) {
        click("lblISchida2");
        // OK then returns to the Scale page, where the places are read again.
        choose(model);
        click("TeButton1");
        EXPECT_EQ(actionPlaces(), reference) << "chosen " << model.toStdString();
    }
}

TEST_F(PlacementTest, PriceLevelListOpensWithinTheWindowBesideItsField) {
    db.exec("INSERT INTO Mas_PriceLevel (M_Code, M_Desc, M_ODesc) VALUES ('P1', 'Retail', "
            "'Counter');");
    open();
    click("lblISchida2");
    auto* levels = widget<LookupCombo>("wwDBLookupCombo1");
    levels->showPopup();
    // view()->window() is the top-level container the list opens in, not the list view itself.
    expectBesideItsField(levels->view()->window(), levels);
    levels->hidePopup();
}

TEST_F(PlacementTest, CalendarsOpenWithinTheWindowBesideTheirFields) {
    set("GENERAL", "DEFAULT_TARGET", "CAS CL5000J");
    open();
    for (const char* name : {"wwDBDateTimePicker1", "wwDBDateTimePicker2"}) {
        // The second picker is on the Options page; the first is on the Scale page.
        if (std::string(name) == "wwDBDateTimePicker2")
            click("lblISchida2");
        auto* picker = widget<QDateEdit>(name);
        // The arrow at the field's right end opens the calendar.
        QTest::mouseClick(picker, Qt::LeftButton, {},
                          QPoint(picker->width() - 6, picker->height() / 2));
        QWidget* calendar = picker->calendarWidget()->window();
        expectBesideItsField(calendar, picker);
        // Hiding the calendar means the next picker starts with no popup open.
        calendar->hide();
    }
}

} // namespace pondus::test
