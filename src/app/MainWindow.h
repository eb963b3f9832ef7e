#pragma once

#include "app/Controls.h"
#include "app/MessageBoxes.h"
#include "shell/Startup.h"

#include <QDate>
#include <QFileDialog>
#include <QMainWindow>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

class QCheckBox;
class QDateEdit;
class QFrame;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTabBar;
class QTextEdit;
class QTimer;
class QToolButton;

namespace pondus {

class IniFile;
class LogPane;
class TdmScale;
class WatchingStarter;
class WindowFrontend;
struct Session;
struct Theme;

// The main window: the Scale page with the big target label and the actions,
// the Options page, and the Log page with the export log panes. Its set-up
// reads the settings and opens the start-up data module; every action runs on
// the user-interface thread inside the operator's click.
class TfrmPonder : public QMainWindow {
    Q_OBJECT

public:
    explicit TfrmPonder(std::string appFolder, ModalRunner runModal = execModal);
    ~TfrmPonder() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildWindow();
    QWidget* buildScalePage();
    QWidget* buildOptionPage();
    QWidget* buildLogPage();
    void buildStatusBar();
    void connectActions();
    void connectOptionEdits();
    // The pictures and colours of the look: the window's own or a theme's.
    void paintLook(const Theme& look);
    void applyTheme(int themeIndex);

    // The window set-up, in its order; an error ends it at its step.
    void setUpWindow();
    void takeStartupValues();
    void openSettingsAndData();
    void openStartupData();
    // Whether the start-up data module's store database failed to open.
    bool startupDataFailed() const;
    // Opens the start-up data module again; a failure is reported again.
    void retryStartupData();
    void showOptionValues();
    void showSelections();
    void showFileFields();
    void setSourceRowState(const QString& source);
    void setTargetState(const QString& target, bool withChangedSince);
    // The "Barcode = Sku Code" box for the model chosen: ticked and locked for
    // a model that always sends the PLU code, else the operator's own choice.
    void showBarcodeBoxFor(const std::string& target);
    // Closes the open list or calendar, if any; whether one was open.
    bool closePopups();
    void showPage(QWidget* page);

    // Runs an operator action: an error ends it through the general error
    // report, and a close asked for meanwhile waits until it has returned.
    void runAction(const std::function<void()>& action);
    IniFile& settings();
    Session session();

    void send();
    // After a send that started a link program: what was sent, then, once
    // the program has ended, how it came out.
    void watchLinkProgram(std::unique_ptr<WatchingStarter> watch, const std::string& target);
    void followLinkProgram();
    void optionAction();
    void viewLog();
    void acceptOptions();
    void cancelOptions();
    void targetChangedByOperator(const QString& target);
    void pickTargetFile(QFileDialog::AcceptMode mode);
    std::vector<LookupRow> priceLevelRows();
    void releaseDataModules();

    std::string m_appFolder;
    MessageBoxes m_boxes;
    std::unique_ptr<WindowFrontend> m_frontend;
    std::optional<IniFile> m_settings;
    std::unique_ptr<TdmScale> m_startupData;
    // The link program of the last send that started one, until it ends.
    std::unique_ptr<WatchingStarter> m_linkWatch;
    std::string m_linkTarget;
    QTimer* m_linkTimer = nullptr;
    RegisterValues m_register;
    QDate m_today;
    int m_busy = 0;
    bool m_closeWaiting = false;

    QTabBar* m_tabStrip = nullptr;
    QStackedWidget* m_pages = nullptr;
    QWidget* m_scalePage = nullptr;
    QWidget* m_optionPage = nullptr;
    QWidget* m_logPage = nullptr;
    StatusPanels* m_status = nullptr;
    PageChangeClickGuard* m_clickGuard = nullptr;

    // Scale page. Each widget's object name is its name on the form.
    QLabel* m_header = nullptr;
    QFrame* m_targetPanel = nullptr;
    QLineEdit* m_targetFileField = nullptr;       // edtTarget
    QToolButton* m_openFileButton = nullptr;      // SpeedButton1
    QToolButton* m_saveFileButton = nullptr;      // SpeedButton2
    ClickLabel* m_targetLabel = nullptr;          // lblISchida1
    QToolButton* m_optionButton = nullptr;        // lblISchida2
    QToolButton* m_viewLogButton = nullptr;       // lblISchida3
    QToolButton* m_closeButton = nullptr;         // lblISchida4
    QComboBox* m_sourceCombo = nullptr;           // cbSource
    QLabel* m_sourceFileLabel = nullptr;          // Label1
    QLineEdit* m_sourceFileField = nullptr;       // edtSource
    QCheckBox* m_changedSinceBox = nullptr;       // CheckBox1
    QDateEdit* m_changedSinceDate = nullptr;      // wwDBDateTimePicker1
    QPushButton* m_hiddenOptionButton = nullptr;  // BitBtn7
    QPushButton* m_hiddenViewLogButton = nullptr; // BitBtn6
    QPushButton* m_sendButton = nullptr;          // BitBtn1
    QPushButton* m_cancelButton = nullptr;        // BitBtn2

    // Options page.
    QLabel* m_optionHeader = nullptr;
    QComboBox* m_targetCombo = nullptr;           // cbTarget
    LookupCombo* m_priceLevelCombo = nullptr;     // wwDBLookupCombo1
    ChoiceGroup* m_skuWeightBase = nullptr;       // RadioGroup1
    ChoiceGroup* m_scaleWeightBase = nullptr;     // RadioGroup2
    QDateEdit* m_optionDate = nullptr;            // wwDBDateTimePicker2
    QCheckBox* m_barcodeIsPluBox = nullptr;       // CheckBoxBarPlu
    QPushButton* m_okButton = nullptr;            // TeButton1
    QPushButton* m_cancelOptionsButton = nullptr; // TeButton2
    std::vector<QLineEdit*> m_fixedValues;        // edtFixed1 to edtFixed5
    // The fields above that hold a value read from the settings or set by the
    // operator; OK stores only these.
    std::set<const QWidget*> m_setOptions;
    // The "Barcode = Sku Code" box as stored or as the operator last set it.
    bool m_barcodeChoice = false;
    // The Scale page's target row when the Options page opened, for Cancel.
    struct TargetRow {
        QString file;
        bool changedSinceShown = true;
    } m_scaleTargetBeforeOptions;

    // Log page.
    LogPane* m_exportLog1 = nullptr; // Memo1
    LogPane* m_exportLog2 = nullptr; // Memo2
    QTextEdit* m_logText = nullptr;  // wwDBRichEdit1
};

} // namespace pondus
