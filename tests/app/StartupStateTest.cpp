/*
 * Checks what the window shows and stores as it opens, from settings, setup and store files
 * written before each open. TargetCase gives, per target model, the file shown, whether the file
 * field is enabled and whether View Log appears. StoreFailure gives a function that spoils the app
 * folder, along with text fragments the one start-up box must contain. The other tests cover the
 * settings file made on the first OK, the source file row, the Scale page as the start-up page,
 * the log panes, theme selection, date field widths and an invalid weight base that stops start-up
 * part way.
 */
#include "Version.h"
#include "WindowFixture.h"
#include "app/Controls.h"
#include "app/LogPane.h"
#include "app/Themes.h"

#include <QCheckBox>
#include <QDate>
#include <QDateEdit>
#include <QPushButton>
#include <QTabBar>
#include <QToolButton>
#include <fstream>

namespace pondus::test {

namespace {

struct TargetCase {
    const char* name;
    const char* target;
    bool fileFieldEnabled;
    // Each case is named so the test output can tell its instances apart.
    const char* shownFile; // relative to the app folder; nullptr: the app folder itself
    bool viewLogShown;
};

// googletest calls this to print a parameter, which keeps failure messages to the case name.
void PrintTo(const TargetCase& c, std::ostream* out) {
    *out << c.name;
}

class StartupTargetTest : public WindowTest, public ::testing::WithParamInterface<TargetCase> {};

} // namespace

TEST_P(StartupTargetTest, SetsTheTargetDependentControls) {
    const TargetCase& c = GetParam();
    set("GENERAL", "DEFAULT_SOURCE", "TILLV10");
    set("GENERAL", "DEFAULT_TARGET", c.target);
    open();

    EXPECT_EQ(text("lblISchida1"), c.target);
    EXPECT_EQ(text("cbTarget"), c.target);
    // With no file configured, the field shows the app folder path.
    const std::string file = c.shownFile ? appName(c.shownFile) : app.str();
    EXPECT_EQ(text("edtTarget"), file);
    if (c.shownFile) {
        // The start-up writes the shown file back as the target's TARGET_FILE.
        EXPECT_EQ(stored(c.target, "TARGET_FILE"), file);
    }
    EXPECT_EQ(widget<QLineEdit>("edtTarget")->isEnabled(), c.fileFieldEnabled);
    EXPECT_EQ(widget<QToolButton>("SpeedButton2")->isEnabled(), c.fileFieldEnabled);
    // Of these cases, only Astra XT shows View Log.
    EXPECT_EQ(widget<QToolButton>("lblISchida3")->isVisible(), c.viewLogShown);
    // Only a later change of the target hides the Changed Since row.
    EXPECT_TRUE(widget<QCheckBox>("CheckBox1")->isVisible());
    EXPECT_TRUE(widget<QDateEdit>("wwDBDateTimePicker1")->isVisible());
    EXPECT_FALSE(widget<QCheckBox>("CheckBox1")->isChecked());
}

INSTANTIATE_TEST_SUITE_P(Targets, StartupTargetTest,
                         ::testing::Values(TargetCase{"CasCl5200J", "CAS CL5200J", true,
                                                      "Data\\Scale\\Scale.txt", false},
                                           TargetCase{"AstraXt", "ISHIDA ASTRA XT (DIRECT SEND)",
                                                      false, "Log\\Temp\\SendPlu.txt", true},
                                           TargetCase{"Empty", "", true, nullptr, false}),
                         [](const ::testing::TestParamInfo<TargetCase>& instance) {
                             // This name ends each instance's test name, such as
                             // Targets/StartupTargetTest.SetsTheTargetDependentControls/AstraXt.
                             return std::string(instance.param.name);
                         });

TEST_F(WindowTest, WithoutSettingsFileTheFirstOkCreatesIt) {
    const std::filesystem::path settings = app.path() / "Scale.ini";
    open();
    EXPECT_EQ(text("cbSource"), "");
    EXPECT_EQ(text("lblISchida1"), "");
    EXPECT_EQ(text("edtTarget"), app.str());
    // Opening alone writes no settings file.
    EXPECT_FALSE(std::filesystem::exists(settings));

    click("lblISchida2");
    // OK on the Options page is what creates Scale.ini.
    click("TeButton1");
    EXPECT_TRUE(std::filesystem::exists(settings));
}

TEST_F(WindowTest, StartupKeepsAStoredTargetFile) {
    set("GENERAL", "DEFAULT_TARGET", "CAS CL5000J");
    set("CAS CL5000J", "TARGET_FILE", "Scale\\Cas\\Mine.txt");
    open();
    // A stored target file wins over the default the other cases show, and CAS CL5000J still
    // disables the field.
    EXPECT_EQ(text("edtTarget"), "Scale\\Cas\\Mine.txt");
    EXPECT_FALSE(widget<QLineEdit>("edtTarget")->isEnabled());
}

TEST_F(WindowTest, TillV10HidesTheSourceFileRow) {
    set("GENERAL", "DEFAULT_SOURCE", "TILLV10");
    open();
    for (const char* name : {"Label1", "edtSource", "SpeedButton1"})
        EXPECT_FALSE(widget<QWidget>(name)->isVisible()) << name;
    EXPECT_FALSE(widget<QLineEdit>("edtSource")->isEnabled());
    EXPECT_FALSE(widget<QToolButton>("SpeedButton1")->isEnabled());
    EXPECT_EQ(text("cbSource"), "TILLV10");
    EXPECT_EQ(text("edtSource"), appName("Data\\Scale\\Scale.txt"));
    // The hidden source path is still filled in and stored as SOURCE_FILE.
    EXPECT_EQ(stored("TILLV10", "SOURCE_FILE"), appName("Data\\Scale\\Scale.txt"));
}

TEST_F(WindowTest, BravusShowsTheSourceFileRow) {
    set("GENERAL", "DEFAULT_SOURCE", "BRAVUS");
    set("BRAVUS", "SOURCE_FILE", "Data\\Bravus\\Items.txt");
    open();
    for (const char* name : {"Label1", "edtSource", "SpeedButton1"}) {
        EXPECT_TRUE(widget<QWidget>(name)->isVisible()) << name;
        EXPECT_TRUE(widget<QWidget>(name)->isEnabled()) << name;
    }
    EXPECT_EQ(text("cbSource"), "BRAVUS");
    EXPECT_EQ(text("edtSource"), "Data\\Bravus\\Items.txt");
}

TEST_F(WindowTest, StartupShowsTheScalePageWithStoreCodeAndDate) {
    app.write("Register.ini", "[STORE]\r\nDEFAULT_STORE=S07\r\n");
    open();
    EXPECT_EQ(window->windowTitle().toStdString(), std::string("Pondus v") + Version);
    // The window opens at a fixed 486 by 431 size.
    EXPECT_EQ(window->size(), QSize(486, 431));
    EXPECT_EQ(currentPage()->windowTitle().toStdString(), "Scale");
    EXPECT_FALSE(widget<QTabBar>("TabStrip")->isVisible());
    auto* status = widget<StatusPanels>("StatusPanels");
    EXPECT_EQ(status->panelText(1).toStdString(), "S07");
    // The date panel uses the same dd/MM/yyyy format as the picker.
    EXPECT_EQ(status->panelText(2), QDate::currentDate().toString("dd/MM/yyyy"));
    EXPECT_EQ(widget<QDateEdit>("wwDBDateTimePicker1")->date(), QDate::currentDate());
    EXPECT_EQ(widget<QDateEdit>("wwDBDateTimePicker1")->displayFormat().toStdString(),
              "dd/MM/yyyy");
    EXPECT_EQ(widget<QLineEdit>("edtTarget")->toolTip().toStdString(),
              "Double click here to select FileName");
    for (const char* name : {"lblISchida1", "lblISchida2", "lblISchida3", "lblISchida4"})
        EXPECT_EQ(widget<QWidget>(name)->cursor().shape(), Qt::PointingHandCursor) << name;
    for (const char* name : {"BitBtn1", "BitBtn2", "BitBtn6", "BitBtn7"}) {
        // These four buttons are hidden but enabled, so they can still be pressed without a mouse.
        EXPECT_FALSE(widget<QPushButton>(name)->isVisible()) << name;
        EXPECT_TRUE(widget<QPushButton>(name)->isEnabled()) << name;
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(WindowTest, FileLogBeginningWithYShowsTheExportLogPanes) {
    // Only "yes" shows the panes; "N" and an empty value hide them.
    for (const char* value : {"yes", "N", ""}) {
        set("GENERAL", "FILE_LOG", value);
        open();
        const bool shown = std::string(value) == "yes";
        // isHidden reflects an explicit hide whether or not the window is on screen, unlike
        // isVisible.
        EXPECT_EQ(!widget<LogPane>("Memo1")->isHidden(), shown) << value;
        EXPECT_EQ(!widget<LogPane>("Memo2")->isHidden(), shown) << value;
    }
}

TEST_F(WindowTest, ThemeSkinSelectsAThemeByPosition) {
    struct Case {
        const char* setup;
        const Theme* theme;
    } cases[] = {
        {"[File]\r\nTheme_Skin=2\r\n", &themeList()[1]},
        {"[File]\r\nTheme_Skin=0\r\n", nullptr},
        {"[File]\r\nTheme_Skin=-3\r\n", nullptr},
        {"[File]\r\nTheme_Skin=99\r\n", nullptr},
    };
    for (const Case& c : cases) {
        app.write("Setup.ini", c.setup);
        open();
        EXPECT_EQ(window->styleSheet(), c.theme ? themeStyleSheet(*c.theme) : QString()) << c.setup;
    }
}

// Without a theme the system's own style lays the window out; Windows' style
// left the text field of the date pickers a little narrower than the date,
// and its last digit was cut. Both Changed Since dates show whole.
TEST_F(WindowTest, WithoutAThemeTheChangedSinceDatesShowWhole) {
    // The style is global to the application, so it is saved here and restored at the end, leaving
    // later tests unaffected.
    const QString previousStyle = QApplication::style()->name();
    QApplication::setStyle("Windows");
    app.write("Setup.ini", "[File]\r\nTheme_Skin=0\r\n");
    set("GENERAL", "DEFAULT_TARGET", "CAS CL5000J");
    open();
    auto* pages = widget<QStackedWidget>("PageControl1");
    for (const char* name : {"wwDBDateTimePicker1", "wwDBDateTimePicker2"}) {
        auto* picker = widget<QDateEdit>(name);
        // Climbing parents up to the stacked widget's direct child finds the page holding the
        // picker; making it current lays the picker out.
        for (QWidget* page = picker->parentWidget(); page; page = page->parentWidget())
            if (page->parentWidget() == pages)
                pages->setCurrentWidget(page);
        QApplication::processEvents();
        auto* field = picker->findChild<QLineEdit*>();
        // A line edit shows its whole text when 2 pixels on each side and 1
        // for the cursor are left.
        EXPECT_GE(field->width(), field->fontMetrics().horizontalAdvance(field->text()) + 5)
            << name << " shows \"" << field->text().toStdString() << "\"";
    }
    window.reset();
    QApplication::setStyle(previousStyle);
}

TEST_F(WindowTest, BadWeightBaseEndsTheSetUpAtItsStep) {
    set("GENERAL", "DEFAULT_TARGET", "CAS CL5000J");
    set("GENERAL", "CALCULATION_PLU", "x");
    open();
    // The invalid value stops start-up in one critical box with only an OK button.
    ASSERT_EQ(boxes, std::vector<std::string>{"Pondus: 'x' is not a valid integer value."});
    EXPECT_EQ(boxIcons[0], QMessageBox::Critical);
    EXPECT_EQ(boxButtons[0], QMessageBox::Ok);
    // The steps after it did not run: the Options page is still in front.
    EXPECT_EQ(currentPage()->windowTitle().toStdString(), "Option");
    EXPECT_TRUE(widget<QTabBar>("TabStrip")->isVisible());
    EXPECT_EQ(text("lblISchida1"), "");
    // The target file step never ran, so no TARGET_FILE was written.
    EXPECT_EQ(stored("CAS CL5000J", "TARGET_FILE"), "<missing>");
}

namespace {

// A store database the start-up cannot use, and what the one box about it names.
struct StoreFailure {
    const char* name;
    // This receives the app folder and breaks its store setup before the window opens.
    void (*spoil)(const std::filesystem::path& app);
    // These are fragments the one start-up box must each contain.
    std::vector<std::string> named;
    // Only the Firebird case needs a Firebird client; the test skips without one.
    bool firebird = false;
};

void PrintTo(const StoreFailure& c, std::ostream* out) {
    *out << c.name;
}

class StoreFailureTest : public WindowTest, public ::testing::WithParamInterface<StoreFailure> {};

} // namespace

// Without a usable store database the window says once what is wrong and
// where it is set, opens its Scale page as always, and SEND says it again;
// once the database is there, the Options page lists its price levels.
TEST_P(StoreFailureTest, SaysOnceWhatIsMissingAndOpensTheScalePage) {
    const StoreFailure& c = GetParam();
    if (c.firebird)
        skipWithoutClient(Engine::Firebird);
    db.exec("INSERT INTO Mas_PriceLevel (M_Code, M_Desc, M_ODesc) VALUES ('P1', 'Retail', '');");
    // The good alias text is kept so it can be written back after the failure is checked.
    const std::string alias = app.read("Alias.ini");
    c.spoil(app.path());
    openActive();
    ASSERT_EQ(boxes.size(), 1u) << ::testing::PrintToString(boxes);
    for (const std::string& part : c.named)
        EXPECT_NE(boxes[0].find(part), std::string::npos) << boxes[0] << " lacks " << part;
    EXPECT_EQ(currentPage()->windowTitle().toStdString(), "Scale");
    EXPECT_FALSE(widget<QTabBar>("TabStrip")->isVisible());
    // Focus starts on the SEND label, which Alt+S then triggers.
    EXPECT_EQ(focused(), "lblISchida1");

    press(Qt::Key_S, Qt::AltModifier);
    ASSERT_EQ(boxes.size(), 2u);
    // SEND repeats the start-up box word for word.
    EXPECT_EQ(boxes[1], boxes[0]);

    // Put right, the window needs no restart.
    app.write("Alias.ini", alias);
    click("lblISchida2");
    // Once the alias is written back, opening the Options page brings no new box.
    EXPECT_EQ(boxes.size(), 2u);
    ASSERT_EQ(currentPage()->windowTitle().toStdString(), "Option");
    auto* priceLevel = widget<LookupCombo>("wwDBLookupCombo1");
    priceLevel->showPopup();
    // The one level inserted before the spoiling is now listed.
    EXPECT_EQ(priceLevel->count(), 1);
    priceLevel->hidePopup();
}

INSTANTIATE_TEST_SUITE_P(
    Failures, StoreFailureTest,
    ::testing::Values(
        StoreFailure{
            "NewFolder",
            [](const std::filesystem::path& app) { std::filesystem::remove(app / "Alias.ini"); },
            {"The database alias POSAPP is not defined", "[POSAPP]", "DRIVER", "/Alias.ini"}},
        StoreFailure{
            "DamagedDatabase",
            [](const std::filesystem::path& app) {
                // 4096 bytes of 'x' are not a SQLite file, so the alias below points SQLITE at a
                // file it cannot read.
                std::ofstream(app / "Damaged.db", std::ios::binary) << std::string(4096, 'x');
                std::ofstream(app / "Alias.ini", std::ios::binary | std::ios::trunc)
                    << "[POSAPP]\r\nDRIVER=SQLITE\r\nDATABASE=Damaged.db\r\n";
            },
            {"Damaged.db: file is not a database; the alias POSAPP in ", "/Alias.ini names it"}},
        StoreFailure{"FirebirdFailure",
                     [](const std::filesystem::path& app) {
                         std::ofstream(app / "Alias.ini", std::ios::binary | std::ios::trunc)
                             << "[POSAPP]\r\nDRIVER=FIREBIRD\r\nDATABASE=Data\\Missing.fdb\r\n";
                     },
                     {"Missing.fdb", "; the alias POSAPP in ", "/Alias.ini names it"},
                     true}),
    [](const ::testing::TestParamInfo<StoreFailure>& instance) {
        return std::string(instance.param.name);
    });

} // namespace pondus::test
