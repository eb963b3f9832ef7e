/*
 * Tests the Option page reached from the main window. It covers the model list, how choosing or
 * typing a model updates the target-file row and the controls tied to the model, what OK
 * (TeButton1) stores in Scale.ini, when OK refuses, and what Cancel (TeButton2) puts back. The
 * helpers act on the model combo box. choose selects an item and emits activated as a pick from
 * the list would, type replaces the editable text with keystrokes, and chooseWeightBases clicks
 * radio buttons by index in the two weight-base groups. Each test seeds settings with set, opens
 * the window, and reads results back through stored, where "<missing>" marks a key that was never
 * written.
 */
#include "WindowFixture.h"
#include "app/Controls.h"
#include "app/LogPane.h"

#include <QCheckBox>
#include <QDate>
#include <QDateEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>

namespace pondus::test {

namespace {

class OptionsPageTest : public WindowTest {
protected:
    QComboBox* target() const { return widget<QComboBox>("cbTarget"); }

    void openOptions() {
        // An ASSERT in this helper ends only the helper, so a failure here still lets the calling
        // test run on.
        click("lblISchida2");
        ASSERT_EQ(currentPage()->windowTitle().toStdString(), "Option");
    }
    // The operator picks a model from the list.
    void choose(const QString& model) const {
        // findText compares exactly and with case by default, so only a listed name gives an
        // index.
        int index = target()->findText(model);
        ASSERT_GE(index, 0) << model.toStdString();
        target()->setCurrentIndex(index);
        // setCurrentIndex does not emit activated, which Qt sends only for user actions, so the
        // page would not react without this emit.
        emit target()->activated(index);
    }
    void type(const QString& text) const {
        // Selecting all first makes the keystrokes replace the text instead of adding to it.
        target()->lineEdit()->selectAll();
        QTest::keyClicks(target()->lineEdit(), text);
    }
    // A negative index leaves that group untouched. Buttons are taken in findChildren order.
    void chooseWeightBases(int sku, int scale) const {
        if (sku >= 0)
            widget<ChoiceGroup>("RadioGroup1")->findChildren<QRadioButton*>()[sku]->click();
        if (scale >= 0)
            widget<ChoiceGroup>("RadioGroup2")->findChildren<QRadioButton*>()[scale]->click();
    }
    int position(const char* group) const { return widget<ChoiceGroup>(group)->position(); }
};

} // namespace

TEST_F(OptionsPageTest, TargetListHoldsTheNineModelsInOrder) {
    open();
    QStringList items;
    for (int index = 0; index < target()->count(); ++index)
        items << target()->itemText(index);
    EXPECT_EQ(items, QStringList({"ISHIDA BC-3000", "BIZERBA BC-815", "SCALELINK PRO V3",
                                  "SCALELINK PRO V31I", "ISHIDA ASTRA XT (DIRECT SEND)",
                                  "ISHIDA BC4000 (DIRECT SEND)", "CAS CL5000J", "CAS CL5500J",
                                  "CAS CL5200J"}));
    // The list is editable, so a name that is not in the list can be typed.
    EXPECT_TRUE(target()->isEditable());
}

TEST_F(OptionsPageTest, ChoosingATargetShowsItsFileAndSetsItsGroup) {
    set("GENERAL", "DEFAULT_TARGET", "CAS CL5200J");
    set("ISHIDA BC4000 (DIRECT SEND)", "TARGET_FILE", "Log\\Temp\\Mine.txt");
    open();
    openOptions();

    // This model has a TARGET_FILE, so its file is shown and locked, its browse button is
    // disabled, and the log-viewer button and CheckBox1 appear.
    choose("ISHIDA BC4000 (DIRECT SEND)");
    EXPECT_EQ(text("edtTarget"), "Log\\Temp\\Mine.txt");
    EXPECT_FALSE(widget<QLineEdit>("edtTarget")->isEnabled());
    EXPECT_FALSE(widget<QToolButton>("SpeedButton2")->isEnabled());
    EXPECT_FALSE(widget<QToolButton>("lblISchida3")->isHidden());
    EXPECT_FALSE(widget<QCheckBox>("CheckBox1")->isHidden());

    // A section without TARGET_FILE empties the field and stores nothing.
    choose("ISHIDA BC-3000");
    EXPECT_EQ(text("edtTarget"), "");
    // Choosing a model without TARGET_FILE writes no empty key for it.
    EXPECT_EQ(stored("ISHIDA BC-3000", "TARGET_FILE"), "<missing>");
    EXPECT_TRUE(widget<QLineEdit>("edtTarget")->isEnabled());
    EXPECT_TRUE(widget<QToolButton>("SpeedButton2")->isEnabled());
    EXPECT_TRUE(widget<QToolButton>("lblISchida3")->isHidden());
    EXPECT_TRUE(widget<QCheckBox>("CheckBox1")->isHidden());
    EXPECT_TRUE(widget<QWidget>("wwDBDateTimePicker1")->isHidden());
}

TEST_F(OptionsPageTest, TypedTargetIsComparedExactlyButNamesItsSectionWithoutCase) {
    set("CAS CL5000J", "TARGET_FILE", "Scale\\Cas\\Typed.txt");
    open();
    openOptions();
    // The exact list name counts as a known model, so the file field is locked.
    type("CAS CL5000J");
    EXPECT_EQ(text("edtTarget"), "Scale\\Cas\\Typed.txt");
    EXPECT_FALSE(widget<QLineEdit>("edtTarget")->isEnabled());

    // The lowercase text matches no list entry, so the field is free again. The section lookup
    // ignores case, so the same file still shows.
    type("cas cl5000j");
    EXPECT_EQ(text("cbTarget"), "cas cl5000j");
    EXPECT_EQ(text("edtTarget"), "Scale\\Cas\\Typed.txt");
    EXPECT_TRUE(widget<QLineEdit>("edtTarget")->isEnabled());
}

TEST_F(OptionsPageTest, OkStoresTheOptionsAndTheWeightBaseFactor) {
    struct Case {
        int sku;
        int scale;
        const char* factor;
    } cases[] = {
        {1, 0, "10"},   {0, 2, "1000"}, {2, 3, "1000"},
        {3, 2, "1000"}, {2, 2, "1"},    {0, 3, "1000000"},
    };
    set("GENERAL", "DEFAULT_TARGET", "ISHIDA BC-3000");
    open();
    // Options is opened on each pass because OK returns to the Scale page. Both positions and the
    // factor are stored for each pair; for example, SKU position 0 with scale position 3 stores
    // 1000000, and equal positions 2 and 2 store 1.
    for (const Case& c : cases) {
        openOptions();
        chooseWeightBases(c.sku, c.scale);
        click("TeButton1");
        EXPECT_EQ(stored("GENERAL", "CALCULATION_PLU"), std::to_string(c.sku));
        EXPECT_EQ(stored("GENERAL", "CALCULATION_SCALE"), std::to_string(c.scale));
        EXPECT_EQ(stored("GENERAL", "CALCULATION_VALUE"), c.factor) << c.sku << " " << c.scale;
    }
}

TEST_F(OptionsPageTest, OkStoresTheOtherFieldsAndTheTarget) {
    set("GENERAL", "DEFAULT_TARGET", "ISHIDA BC-3000");
    open();
    // On a fresh settings file the field shows "0", and OK stores that same "0" as FixedVal1.
    EXPECT_EQ(text("edtFixed1"), "0");
    openOptions();
    choose("CAS CL5200J");
    widget<QComboBox>("wwDBLookupCombo1")->setEditText("P2");
    widget<QCheckBox>("CheckBoxBarPlu")->setChecked(true);
    widget<QLineEdit>("edtFixed2")->setText("7");
    widget<QLineEdit>("edtFixed5")->setText("hidden");
    // OK stores every field, then writes the new target into the label and returns to the Scale
    // page.
    click("TeButton1");

    EXPECT_EQ(stored("GENERAL", "DEFAULT_PRICE"), "P2");
    EXPECT_EQ(stored("GENERAL", "BARCODE_PLUCODE"), "1");
    EXPECT_EQ(stored("GENERAL", "FixedVal1"), "0");
    EXPECT_EQ(stored("GENERAL", "FixedVal2"), "7");
    EXPECT_EQ(stored("GENERAL", "FixedVal5"), "hidden");
    EXPECT_EQ(stored("GENERAL", "DEFAULT_TARGET"), "CAS CL5200J");
    EXPECT_EQ(text("lblISchida1"), "CAS CL5200J");
    EXPECT_EQ(currentPage()->windowTitle().toStdString(), "Scale");
}

TEST_F(OptionsPageTest, StoreFailureEndsOkAtItsStep) {
    set("GENERAL", "DEFAULT_TARGET", "CAS CL5200J");
    open();
    openOptions();
    choose("ISHIDA BC-3000");
    const std::filesystem::path settings = app.path() / "Scale.ini";
    // A read-only Scale.ini makes the first write fail.
    std::filesystem::permissions(settings, std::filesystem::perms::owner_read |
                                               std::filesystem::perms::group_read |
                                               std::filesystem::perms::others_read);
    click("TeButton1");
    EXPECT_EQ(boxes,
              std::vector<std::string>{"Pondus: Unable to write to " + settings.string() + "."});
    EXPECT_EQ(currentPage()->windowTitle().toStdString(), "Option");
    EXPECT_EQ(text("lblISchida1"), "CAS CL5200J");
}

// A bad weight-base value ends the set-up early, and the page opens on Option with an error box.
TEST_F(OptionsPageTest, OkAfterASetUpErrorStoresNothingTheSetUpDidNotRead) {
    struct Case {
        const char* name;
        const char* key; // a bad value here ends the set-up
        const char* value;
    } cases[] = {
        {"BadSkuWeightBase", "CALCULATION_PLU", "x"},
        {"BadScaleWeightBase", "CALCULATION_SCALE", "y"},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh file holding the full set of values, with one of them made
        // bad.
        std::filesystem::remove(app.path() / "Scale.ini");
        for (auto [key, value] : {std::pair{"DEFAULT_TARGET", "CAS CL5200J"},
                                  {"DEFAULT_PRICE", "P1"},
                                  {"CALCULATION_PLU", "1"},
                                  {"CALCULATION_SCALE", "0"},
                                  {"CALCULATION_VALUE", "10"},
                                  {"BARCODE_PLUCODE", "1"},
                                  {"FixedVal1", "7"}})
            set("GENERAL", key, value);
        set("GENERAL", c.key, c.value);
        // A byte-for-byte copy of the file, used to check that OK writes nothing.
        const std::string before = app.read("Scale.ini");
        boxes.clear();
        open();
        ASSERT_FALSE(boxes.empty()) << c.name;
        ASSERT_EQ(currentPage()->windowTitle().toStdString(), "Option") << c.name;
        // Nothing on the page poses as a stored value.
        EXPECT_EQ(text("cbTarget"), "") << c.name;
        // The date picker shows today and not a stored date.
        EXPECT_EQ(widget<QDateEdit>("wwDBDateTimePicker2")->date(), QDate::currentDate());

        click("TeButton1");
        // OK after the failed set-up leaves every byte unchanged, because the operator changed
        // nothing.
        EXPECT_EQ(app.read("Scale.ini"), before) << c.name;
    }
}

TEST_F(OptionsPageTest, OkAfterASetUpErrorStoresWhatTheOperatorSet) {
    set("GENERAL", "DEFAULT_TARGET", "CAS CL5200J");
    set("GENERAL", "CALCULATION_PLU", "x");
    set("GENERAL", "CALCULATION_SCALE", "0");
    set("GENERAL", "CALCULATION_VALUE", "25");
    set("GENERAL", "FixedVal1", "7");
    open();
    ASSERT_EQ(currentPage()->windowTitle().toStdString(), "Option");
    // Only the SKU group is clicked. A scale position of -1 leaves the scale group untouched.
    chooseWeightBases(1, -1);
    QTest::keyClicks(widget<QLineEdit>("edtFixed2"), "9");
    click("TeButton1");

    // What the operator changed is stored, even though the set-up stopped at CALCULATION_PLU.
    EXPECT_EQ(stored("GENERAL", "CALCULATION_PLU"), "1");
    EXPECT_EQ(stored("GENERAL", "FixedVal2"), "9");
    // The scale's weight base was never read: it and the factor stay as stored.
    EXPECT_EQ(stored("GENERAL", "CALCULATION_SCALE"), "0");
    EXPECT_EQ(stored("GENERAL", "CALCULATION_VALUE"), "25");
    EXPECT_EQ(stored("GENERAL", "FixedVal1"), "7");
    EXPECT_EQ(stored("GENERAL", "DEFAULT_TARGET"), "CAS CL5200J");
}

TEST_F(OptionsPageTest, StoredPositionsOutsideTheRangeGoToTheNearestEnd) {
    set("GENERAL", "CALCULATION_PLU", "7");
    set("GENERAL", "CALCULATION_SCALE", "-5");
    set("GENERAL", "CALCULATION_VALUE", "25");
    open();
    // 7 is brought down to 3, the last button used elsewhere in these tests. -5 becomes -1, which
    // means no button is checked.
    EXPECT_EQ(position("RadioGroup1"), 3);
    EXPECT_EQ(position("RadioGroup2"), -1);
    for (QRadioButton* button : widget<ChoiceGroup>("RadioGroup2")->findChildren<QRadioButton*>())
        EXPECT_FALSE(button->isChecked());

    openOptions();
    click("TeButton1");
    // OK stores the adjusted positions, and the factor stays at its stored 25.
    EXPECT_EQ(stored("GENERAL", "CALCULATION_PLU"), "3");
    EXPECT_EQ(stored("GENERAL", "CALCULATION_SCALE"), "-1");
    EXPECT_EQ(stored("GENERAL", "CALCULATION_VALUE"), "25");
}

// Cancel puts the Scale page's target row back as it was, so that the label,
// the file field and what a SEND stores all belong to one model. Neither the
// field nor its state may be the other model's.
TEST_F(OptionsPageTest, CancelRestoresTheLabelAndTheTargetRow) {
    struct Case {
        const char* stored;
        const char* other;
    };
    for (const Case& c : {Case{"CAS CL5200J", "ISHIDA ASTRA XT (DIRECT SEND)"},
                          Case{"ISHIDA BC-3000", "CAS CL5000J"}}) {
        SCOPED_TRACE(c.stored);
        set("GENERAL", "DEFAULT_TARGET", c.stored);
        set("ISHIDA ASTRA XT (DIRECT SEND)", "TARGET_FILE", "Log\\Temp\\Astra.txt");
        open();
        auto* file = widget<QLineEdit>("edtTarget");
        file->setText("Typed.txt");
        // State taken before Options opens, because the enabled state and CheckBox1's visibility
        // depend on the model.
        const bool enabled = file->isEnabled();
        const bool changedSince = widget<QCheckBox>("CheckBox1")->isVisibleTo(window.get());
        openOptions();
        choose(c.other);
        // A field edit made while on Option stays on the page, but Cancel must not store it.
        widget<QLineEdit>("edtFixed1")->setText("5");
        // TeButton2 is Cancel, so the other model chosen a moment ago must leave no trace on the
        // Scale page's target row.
        click("TeButton2");

        EXPECT_EQ(text("lblISchida1"), c.stored);
        EXPECT_EQ(text("cbTarget"), c.stored);
        EXPECT_EQ(text("edtTarget"), "Typed.txt");
        EXPECT_EQ(file->isEnabled(), enabled);
        EXPECT_EQ(widget<QCheckBox>("CheckBox1")->isVisibleTo(window.get()), changedSince);
        EXPECT_EQ(text("edtFixed1"), "5");
        EXPECT_EQ(stored("GENERAL", "FixedVal1"), "<missing>");
        EXPECT_EQ(currentPage()->windowTitle().toStdString(), "Scale");
    }
}

TEST_F(OptionsPageTest, BarcodeBoxIsTickedAndDisabledForTheCasJModels) {
    for (const char* model : {"CAS CL5000J", "CAS CL5500J", "CAS CL5200J"}) {
        set("GENERAL", "DEFAULT_TARGET", model);
        open();
        // CL5000J and CL5500J force the tick and lock the box. CL5200J keeps the stored value and
        // leaves it free.
        const bool fixed = std::string(model) != "CAS CL5200J";
        auto* box = widget<QCheckBox>("CheckBoxBarPlu");
        EXPECT_EQ(box->isChecked(), fixed) << model;
        EXPECT_EQ(box->isEnabled(), !fixed) << model;
    }
}

// The lock follows the model chosen: another model gets the box back as
// stored, free to change, and OK stores what the box shows for the model
// chosen then; the other models' barcodes stay as they were.
TEST_F(OptionsPageTest, BarcodeBoxLockFollowsTheChosenModel) {
    set("GENERAL", "BARCODE_PLUCODE", "0");
    set("GENERAL", "DEFAULT_TARGET", "CAS CL5000J");
    open();
    openOptions();
    auto* box = widget<QCheckBox>("CheckBoxBarPlu");
    struct Step {
        const char* model;
        bool ticked;
        bool enabled;
    } steps[] = {{"ISHIDA BC-3000", false, true},
                 {"CAS CL5500J", true, false},
                 {"BIZERBA BC-815", false, true}};
    for (const Step& step : steps) {
        choose(step.model);
        EXPECT_EQ(box->isChecked(), step.ticked) << step.model;
        EXPECT_EQ(box->isEnabled(), step.enabled) << step.model;
    }
    click("TeButton1");
    // The last model chosen is not locked, so the box shows the stored 0, and that value is what
    // gets stored.
    EXPECT_EQ(stored("GENERAL", "BARCODE_PLUCODE"), "0");
    EXPECT_EQ(stored("GENERAL", "DEFAULT_TARGET"), "BIZERBA BC-815");

    // The operator's own tick comes back after a locked model, and Cancel
    // shows the box for the stored model again.
    openOptions();
    // The operator's own tick is kept aside while a locked model forces the box, and it comes back
    // for a free model.
    box->click();
    choose("CAS CL5000J");
    choose("ISHIDA BC-3000");
    EXPECT_TRUE(box->isChecked());
    EXPECT_TRUE(box->isEnabled());
    choose("CAS CL5000J");
    // Cancel returns to the stored BIZERBA BC-815, which does not lock the box.
    click("TeButton2");
    EXPECT_TRUE(box->isEnabled());
    openOptions();
    choose("CAS CL5500J");
    click("TeButton1");
    // OK with a locked model stores the forced tick as "1".
    EXPECT_EQ(stored("GENERAL", "BARCODE_PLUCODE"), "1");
}

// OK with a model name that no model has refuses it as SEND does, keeps the
// page open and stores nothing.
TEST_F(OptionsPageTest, OkRefusesAnUnknownModel) {
    set("GENERAL", "DEFAULT_TARGET", "CAS CL5200J");
    open();
    openOptions();
    const std::string before = app.read("Scale.ini");
    type("CAS CL9000X");
    widget<QLineEdit>("edtFixed1")->setText("7");
    click("TeButton1");
    // The text fails exactly as a SEND would, and nothing is written: the file is byte-identical,
    // so edtFixed1's 7 is not stored either.
    EXPECT_EQ(boxes, std::vector<std::string>{"Error: No scale model \"CAS CL9000X\""});
    EXPECT_EQ(currentPage()->windowTitle().toStdString(), "Option");
    EXPECT_EQ(app.read("Scale.ini"), before);
    EXPECT_EQ(text("lblISchida1"), "CAS CL5200J");

    type("CAS CL5000J");
    click("TeButton1");
    // The count of boxes is still 1, so the known name raised no new error before being stored.
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(stored("GENERAL", "DEFAULT_TARGET"), "CAS CL5000J");
    EXPECT_EQ(currentPage()->windowTitle().toStdString(), "Scale");
}

TEST_F(OptionsPageTest, PriceLevelListShowsTheLevelsOfTheStoreDatabase) {
    // The rows are inserted as P2 then P1, with P2 having no other description.
    db.exec("INSERT INTO Mas_PriceLevel (M_Code, M_Desc, M_ODesc) VALUES ('P2', 'Staff', NULL);\n"
            "INSERT INTO Mas_PriceLevel (M_Code, M_Desc, M_ODesc) VALUES ('P1', 'Retail', "
            "'Counter');");
    set("GENERAL", "DEFAULT_PRICE", "P2");
    open();
    auto* levels = widget<LookupCombo>("wwDBLookupCombo1");
    EXPECT_EQ(levels->currentText().toStdString(), "P2");

    levels->showPopup();
    ASSERT_EQ(levels->count(), 2);
    auto* model = levels->model();
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString().toStdString(), "Code");
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString().toStdString(), "Description");
    EXPECT_EQ(model->headerData(2, Qt::Horizontal).toString().toStdString(), "Other Description");
    // P1 is row 0 although it was inserted second. Codes are trimmed before comparing.
    EXPECT_EQ(model->index(0, 0).data().toString().trimmed().toStdString(), "P1");
    EXPECT_EQ(model->index(0, 2).data().toString().toStdString(), "Counter");
    // The NULL other description shows as empty text.
    EXPECT_EQ(model->index(1, 2).data().toString().toStdString(), "");
    // Opening the list keeps the text; choosing a row puts its code there.
    EXPECT_EQ(levels->currentText().toStdString(), "P2");
    // Choosing row 0 and closing the list writes that row's code into the text.
    levels->setCurrentIndex(0);
    levels->hidePopup();
    EXPECT_EQ(levels->currentText().trimmed().toStdString(), "P1");
}

TEST_F(OptionsPageTest, OptionWithoutThePosAliasRefuses) {
    open();
    // Alias.ini is removed after the window has opened, so the check happens when Option is
    // clicked.
    std::filesystem::remove(app.path() / "Alias.ini");
    click("lblISchida2");
    EXPECT_EQ(boxes, std::vector<std::string>{"Error: Alias No Found :  [POSAPP]"});
    // The refusal is shown as a critical box, and the page stays on Scale.
    EXPECT_EQ(boxIcons[0], QMessageBox::Critical);
    EXPECT_EQ(currentPage()->windowTitle().toStdString(), "Scale");
}

TEST_F(OptionsPageTest, OptionForBravusConvertsTheTextFile) {
    // The line starting with 05 is a row code that is not converted, so it does not reach the log.
    app.write("Bravus.txt", "01123450199\r\n05 skipped\r\n09APPLE RED\r\n");
    for (const char* line : {"SOURCE_STROW=01", "SOURCE_ENDROW=09", "SOURCE_DIGITROW=2",
                             "SOURCE_PLUS=3", "SOURCE_PLUL=5", "SOURCE_PRICES=8", "SOURCE_PRICEL=4",
                             "SOURCE_DESCS=3", "SOURCE_DESCL=10"}) {
        std::string entry = line;
        set("BRAVUS", entry.substr(0, entry.find('=')), entry.substr(entry.find('=') + 1));
    }
    set("BRAVUS", "SOURCE_FILE", "Bravus.txt");
    set("ISHIDA BC-3000", "TARGET_FILE", "Out.txt");
    set("GENERAL", "DEFAULT_SOURCE", "BRAVUS");
    set("GENERAL", "DEFAULT_TARGET", "ISHIDA BC-3000");
    open();
    // With BRAVUS as the source, this click converts the file and the page stays on Scale.
    click("lblISchida2");

    // Fields are counted from 1. PLU at 3 for 5 characters of "01123450199" gives 12345, and price
    // at 8 for 4 gives 0199.
    EXPECT_EQ(app.read("Out.txt").substr(0, 12), "12345,,0199,");
    EXPECT_EQ(widget<LogPane>("Memo1")->toPlainText().toStdString(),
              "# 1\n01123450199\n09APPLE RED");
    EXPECT_EQ(currentPage()->windowTitle().toStdString(), "Scale");
    EXPECT_TRUE(boxes.empty());
}

} // namespace pondus::test
