/*
 * Builds a fixed-size main window of three stacked pages, Scale, Option and Log, and fills them
 * from register values, the settings file and a start-up data module in setUpWindow. Operator
 * actions run through runAction, which counts nesting in m_busy, reports any exception through the
 * frontend and carries out a close asked for while an action ran. m_setOptions records which
 * option fields the set-up or the operator has filled, and acceptOptions writes only those keys
 * back to the settings. After a send starts the link program, a 200 ms timer polls its watch until
 * it ends, then shows the outcome in the first status panel.
 */
#include "app/MainWindow.h"

#include "Version.h"
#include "app/Artwork.h"
#include "app/LogPane.h"
#include "app/ScaleLogViewer.h"
#include "app/Themes.h"
#include "app/WindowFrontend.h"
#include "base/DateTime.h"
#include "base/Error.h"
#include "base/Text.h"
#include "data/DataModule.h"
#include "data/SourceSystems.h"
#include "data/WeightBase.h"
#include "exports/TargetModels.h"
#include "exports/TextConversion.h"
#include "platform/Paths.h"
#include "shell/LinkWatch.h"
#include "shell/ScaleLog.h"
#include "shell/SendWorkflow.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabBar>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <array>

namespace pondus {

namespace {

// The fixed client size. The two header pictures take the same width.
constexpr int ClientWidth = 486;
constexpr int ClientHeight = 431;
constexpr const char* HeaderLine = "Pondus to send your weighing item to scale device.";
constexpr const char* StatusCaption = "Weighed items from the shop to the label scales";
constexpr const char* FileFilter = "Text file (*.txt)|*.txt|Any file (*.*)|*.*";
constexpr const char* DateFormat = "dd/MM/yyyy";

// A weight base is stored as its position in this list under CALCULATION_PLU or CALCULATION_SCALE.
const QStringList WeightBases = {"1 KG", "100 G", "1 G", "1 MG"};

// The target models whose export routine fixes the file name itself.
bool isFixedFileTarget(const QString& target) {
    // The lookup takes the encoded name. A name that no model has counts as not fixed, so its file
    // field stays editable.
    const TargetModel* model = findTargetModel(encodeText(target));
    return model && model->targetFileField == TargetFileField::Locked;
}

// The picker's filter "name|mask|name|mask" as the names a file dialog shows;
// each name carries its mask.
QStringList nameFilters(const QString& filter) {
    // The filter alternates names and masks. Only the even positions are kept, so parts 0 and 2
    // become the dialog's two filter names.
    QStringList parts = filter.split('|');
    QStringList names;
    for (qsizetype index = 0; index < parts.size(); index += 2)
        names << parts[index];
    return names;
}

// A disabled field is drawn in the menu colour, an enabled one in the window colour.
void setFieldColour(QLineEdit* field, bool menuColour) {
    QPalette palette = field->palette();
    const QPalette standard = field->style()->standardPalette();
    // The colour comes from the style's standard palette, not from the field's current one.
    const QColor colour =
        menuColour ? standard.color(QPalette::Window) : standard.color(QPalette::Base);
    // It is set for all three groups, so the colour holds whether the field is active, inactive or
    // disabled.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::Base, colour);
    field->setPalette(palette);
}

DateTime toDateTime(const QDate& date) {
    // Only the date parts are filled. The other fields keep DateTime's defaults.
    DateTime value;
    value.year = date.year();
    value.month = date.month();
    value.day = date.day();
    return value;
}

std::string fixedValueKey(size_t index) {
    // Keys are numbered from 1: index 0 gives FixedVal1.
    return "FixedVal" + std::to_string(index + 1);
}

QString fieldText(const RecordSet& records, std::string_view field) {
    // A null field gives an empty text and is not decoded.
    return records.isNull(field) ? QString() : decodeText(records.asText(field));
}

// Courier New, or the fixed-pitch font that stands in for it.
QFont fixedPitchFont() {
    QFont font("Courier New");
    // The type hint lets font matching fall back to some fixed-pitch family where Courier New is
    // not installed. LogPane's horizontal range is computed from the font's widest character for
    // this reason.
    font.setStyleHint(QFont::TypeWriter);
    return font;
}

QDateEdit* datePicker(const QString& name, QWidget* parent) {
    auto* picker = new DatePicker(parent);
    picker->setObjectName(name);
    picker->setDisplayFormat(DateFormat);
    return picker;
}

// The widgets' tab order, as given.
void setTabChain(std::initializer_list<QWidget*> chain) {
    // Each widget is linked to the one before it: for a, b, c this gives a to b, then b to c.
    QWidget* previous = nullptr;
    for (QWidget* widget : chain) {
        if (previous)
            QWidget::setTabOrder(previous, widget);
        previous = widget;
    }
}

// A hidden widget keeps its place, so that its neighbours do not move.
void keepPlaceWhenHidden(QWidget* widget) {
    QSizePolicy policy = widget->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(policy);
}

QToolButton* pictureButton(const QString& name, const QString& caption, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(caption);
    button->setIconSize(QSize(40, 40));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    // The fixed size keeps the three picture buttons equal, whatever their captions.
    button->setFixedSize(104, 74);
    return button;
}

QPushButton* hiddenButton(const QString& name, const QString& caption, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    // Hidden buttons still carry their connections. SEND and Cancel are also handed to the
    // WindowFrontend.
    button->hide();
    return button;
}

QLabel* namedLabel(const QString& name, const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

} // namespace

TfrmPonder::TfrmPonder(std::string appFolder, ModalRunner runModal)
    : QMainWindow(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                               Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_appFolder(std::move(appFolder)), m_boxes(this, std::move(runModal)) {
    setObjectName("frmPonder");
    setWindowTitle(QString("Pondus v") + Version);
    setWindowIcon(applicationIcon());
    setFixedSize(ClientWidth, ClientHeight);
    // Centred on the primary screen's available area. Without a screen the window stays where the
    // system puts it.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    // The order matters. The pages must exist before the click guard, paintLook and the frontend
    // use their widgets. The frontend must exist before setUpWindow reports errors through it.
    buildWindow();
    m_clickGuard = new PageChangeClickGuard(this);
    paintLook(plainLook());
    m_frontend = std::make_unique<WindowFrontend>(
        FrontendWidgets{this, m_exportLog1, m_exportLog2, m_sendButton, m_cancelButton}, m_boxes);
    connectActions();
    setUpWindow();
}

TfrmPonder::~TfrmPonder() {
    // Clears the shared dmScale pointer before the module it points to is destroyed.
    releaseDataModules();
}

void TfrmPonder::buildWindow() {
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The tab strip shows only until the set-up has run to its end.
    m_tabStrip = new QTabBar(central);
    m_tabStrip->setObjectName("TabStrip");
    m_pages = new QStackedWidget(central);
    m_pages->setObjectName("PageControl1");
    m_scalePage = buildScalePage();
    m_optionPage = buildOptionPage();
    m_logPage = buildLogPage();
    for (QWidget* page : {m_scalePage, m_optionPage, m_logPage}) {
        // Each tab takes its caption from its page's window title.
        m_tabStrip->addTab(page->windowTitle());
        m_pages->addWidget(page);
    }
    connect(m_tabStrip, &QTabBar::currentChanged, m_pages, &QStackedWidget::setCurrentIndex);
    // Starts on the Option page. If setUpWindow stops before its showPage, the strip stays visible
    // on that page.
    m_tabStrip->setCurrentIndex(m_pages->indexOf(m_optionPage));

    layout->addWidget(m_tabStrip);
    layout->addWidget(m_pages, 1);
    setCentralWidget(central);
    buildStatusBar();
}

QWidget* TfrmPonder::buildScalePage() {
    auto* page = new QWidget;
    page->setObjectName("ScalePage");
    page->setWindowTitle("Scale");

    m_header = new QLabel(page);
    m_header->setObjectName("HeaderPicture");
    // As wide as the window, so the header picture spans it edge to edge.
    m_header->setFixedSize(ClientWidth, 80);
    m_header->setAccessibleName(HeaderLine);

    auto* fileNameLabel = namedLabel("Label2", "FileName :", page);
    m_targetFileField = new QLineEdit(page);
    m_targetFileField->setObjectName("edtTarget");
    m_targetFileField->setToolTip("Double click here to select FileName");
    // eventFilter receives the field's double clicks and opens the file picker from them.
    m_targetFileField->installEventFilter(this);
    m_openFileButton = new QToolButton(page);
    m_openFileButton->setObjectName("SpeedButton1");
    m_openFileButton->setText("...");
    m_saveFileButton = new QToolButton(page);
    m_saveFileButton->setObjectName("SpeedButton2");
    m_saveFileButton->setToolTip("Save as");
    m_sourceFileLabel = namedLabel("Label1", "File   :", page);
    m_sourceFileField = new QLineEdit(page);
    m_sourceFileField->setObjectName("edtSource");

    auto* files = new QGridLayout;
    files->setHorizontalSpacing(6);
    files->setVerticalSpacing(6);
    files->addWidget(fileNameLabel, 0, 0);
    files->addWidget(m_targetFileField, 0, 1);
    files->addWidget(m_openFileButton, 0, 2);
    files->addWidget(m_saveFileButton, 0, 3);
    files->addWidget(m_sourceFileLabel, 1, 0);
    files->addWidget(m_sourceFileField, 1, 1);

    auto* targetPanel = new QFrame(page);
    targetPanel->setObjectName("TargetPanel");
    m_targetPanel = targetPanel;
    // This label is the main send control. A click, Enter or Space on it emits clicked, which
    // connectActions routes to send.
    m_targetLabel = new ClickLabel(targetPanel);
    m_targetLabel->setObjectName("lblISchida1");
    m_targetLabel->setAlignment(Qt::AlignCenter);
    m_targetLabel->setWordWrap(true);
    m_targetLabel->setCursor(Qt::PointingHandCursor);
    // The frame shows where the keyboard is: Enter or Space here sends.
    m_targetLabel->setStyleSheet(
        "QLabel { color: white; background: transparent; border: 2px solid transparent;"
        " border-radius: 6px; } QLabel:focus { border: 2px dashed white; }");
    QFont big = m_targetLabel->font();
    big.setPixelSize(24);
    big.setBold(true);
    m_targetLabel->setFont(big);
    auto* sendCaption = namedLabel("Label12", "Send to Scale", targetPanel);
    sendCaption->setAlignment(Qt::AlignCenter);
    sendCaption->setStyleSheet("color: rgba(255, 255, 255, 200); background: transparent;");
    auto* panelLayout = new QVBoxLayout(targetPanel);
    panelLayout->setContentsMargins(10, 6, 10, 8);
    panelLayout->addWidget(m_targetLabel, 1);
    panelLayout->addWidget(sendCaption);

    m_changedSinceBox = new QCheckBox("Changed Since :", page);
    m_changedSinceBox->setObjectName("CheckBox1");
    m_changedSinceDate = datePicker("wwDBDateTimePicker1", page);
    auto* changedSince = new QHBoxLayout;
    changedSince->addWidget(m_changedSinceBox);
    changedSince->addWidget(m_changedSinceDate);
    changedSince->addStretch(1);

    m_optionButton = pictureButton("lblISchida2", "Scale Option", page);
    m_viewLogButton = pictureButton("lblISchida3", "View Log", page);
    m_closeButton = pictureButton("lblISchida4", "Close", page);
    m_closeButton->setIcon(closeIcon());
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    for (QToolButton* button : {m_optionButton, m_viewLogButton, m_closeButton})
        actions->addWidget(button);
    actions->addStretch(1);

    m_sourceCombo = new QComboBox(page);
    m_sourceCombo->setObjectName("cbSource");
    m_sourceCombo->setEditable(true);
    // The only preset item is the Tillv10 source. The combo stays hidden, and being editable lets
    // setEditText show whatever source is stored.
    m_sourceCombo->addItem(decodeText(sourceSystemText(SourceSystem::Tillv10)));
    m_sourceCombo->hide();
    m_hiddenOptionButton = hiddenButton("BitBtn7", "O&ption", page);
    m_hiddenViewLogButton = hiddenButton("BitBtn6", "&View Log", page);
    m_sendButton = hiddenButton("BitBtn1", "&SEND", page);
    m_cancelButton = hiddenButton("BitBtn2", "&Cancel", page);
    // Disabled until takeStartupValues has run.
    for (QPushButton* button : {m_hiddenOptionButton, m_hiddenViewLogButton, m_sendButton})
        button->setEnabled(false);

    // The target model decides which of these show; the others stay in place.
    keepPlaceWhenHidden(m_viewLogButton);
    keepPlaceWhenHidden(m_changedSinceBox);
    keepPlaceWhenHidden(m_changedSinceDate);
    setTabChain({m_targetFileField, m_openFileButton, m_saveFileButton, m_sourceFileField,
                 m_targetLabel, m_changedSinceBox, m_changedSinceDate, m_optionButton,
                 m_viewLogButton, m_closeButton});

    auto* content = new QVBoxLayout;
    content->setContentsMargins(14, 10, 14, 4);
    content->setSpacing(8);
    content->addLayout(files);
    content->addWidget(targetPanel, 1);
    content->addLayout(changedSince);
    content->addLayout(actions);

    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_header);
    layout->addLayout(content, 1);
    return page;
}

QWidget* TfrmPonder::buildOptionPage() {
    auto* page = new QWidget;
    page->setObjectName("OptionPage");
    page->setWindowTitle("Option");

    m_optionHeader = new QLabel(page);
    m_optionHeader->setObjectName("OptionHeader");
    m_optionHeader->setFixedSize(ClientWidth, 50);
    auto* titleLabel = namedLabel("Label10", "Option", m_optionHeader);
    titleLabel->setGeometry(18, 0, 300, 50);
    titleLabel->setStyleSheet("color: white; background: transparent;");
    QFont title = titleLabel->font();
    title.setPixelSize(22);
    title.setBold(true);
    titleLabel->setFont(title);

    m_targetCombo = new QComboBox(page);
    m_targetCombo->setObjectName("cbTarget");
    m_targetCombo->setEditable(true);
    // No insert policy and no completer: typing neither adds items nor completes a name, so the
    // text is exactly what was typed.
    m_targetCombo->setInsertPolicy(QComboBox::NoInsert);
    m_targetCombo->setCompleter(nullptr);
    for (std::string_view model : targetModelNames())
        m_targetCombo->addItem(QString::fromLatin1(model.data(), qsizetype(model.size())));
    // Empty until the settings are read: no model is offered as stored.
    m_targetCombo->setCurrentIndex(-1);
    m_priceLevelCombo =
        new LookupCombo({"Code", "Description", "Other Description"}, {10, 30, 30}, page);
    m_priceLevelCombo->setObjectName("wwDBLookupCombo1");
    // The drop-down rows are read again each time the list opens.
    m_priceLevelCombo->setRowSource([this] { return priceLevelRows(); });
    m_optionDate = datePicker("wwDBDateTimePicker2", page);

    auto* form = new QGridLayout;
    form->setHorizontalSpacing(8);
    form->setVerticalSpacing(6);
    form->addWidget(new QLabel("Scale Model :", page), 0, 0);
    form->addWidget(m_targetCombo, 0, 1, 1, 3);
    form->addWidget(new QLabel("Price Level :", page), 1, 0);
    form->addWidget(m_priceLevelCombo, 1, 1);
    form->addWidget(new QLabel("Changed Since", page), 1, 2, Qt::AlignRight);
    form->addWidget(m_optionDate, 1, 3);
    form->setColumnStretch(1, 1);

    m_skuWeightBase = new ChoiceGroup("Sku Weight Base", WeightBases, page);
    m_skuWeightBase->setObjectName("RadioGroup1");
    m_scaleWeightBase = new ChoiceGroup("Scale Weight Base", WeightBases, page);
    m_scaleWeightBase->setObjectName("RadioGroup2");
    auto* weightBases = new QHBoxLayout;
    weightBases->setSpacing(10);
    weightBases->addWidget(m_skuWeightBase);
    weightBases->addWidget(m_scaleWeightBase);

    m_barcodeIsPluBox = new QCheckBox("Barcode = Sku Code", page);
    m_barcodeIsPluBox->setObjectName("CheckBoxBarPlu");

    auto* forCas = new QGroupBox("For CAS", page);
    forCas->setObjectName("GroupForCas");
    auto* fixedLayout = new QGridLayout(forCas);
    fixedLayout->setContentsMargins(10, 4, 10, 6);
    const std::array<const char*, 5> fixedCaptions = {"CL5200", "CL5200", "CJ5200/5500", "CJ5200",
                                                      "CJ5200"};
    // Five fixed-value fields are built and all five are read and stored. Only the first two are
    // laid out and shown.
    for (int index = 0; index < 5; ++index) {
        auto* caption =
            namedLabel(QString("lblFixed%1").arg(index + 1), fixedCaptions[index], forCas);
        auto* field = new QLineEdit(forCas);
        field->setObjectName(QString("edtFixed%1").arg(index + 1));
        field->setFixedWidth(70);
        m_fixedValues.push_back(field);
        if (index < 2) {
            fixedLayout->addWidget(caption, 0, index * 2);
            fixedLayout->addWidget(field, 0, index * 2 + 1);
        } else {
            caption->hide();
            field->hide();
        }
    }
    fixedLayout->setColumnStretch(4, 1);

    auto* extras = new QHBoxLayout;
    extras->addWidget(m_barcodeIsPluBox, 0, Qt::AlignTop);
    extras->addSpacing(12);
    extras->addWidget(forCas, 1);

    m_okButton = new QPushButton("&OK", page);
    m_okButton->setObjectName("TeButton1");
    m_cancelOptionsButton = new QPushButton("&Cancel", page);
    m_cancelOptionsButton->setObjectName("TeButton2");
    // Both buttons go through runAction inside their slots.
    connect(m_okButton, &QPushButton::clicked, this, &TfrmPonder::acceptOptions);
    connect(m_cancelOptionsButton, &QPushButton::clicked, this, &TfrmPonder::cancelOptions);
    setTabChain({m_targetCombo, m_priceLevelCombo, m_optionDate, m_skuWeightBase, m_scaleWeightBase,
                 m_barcodeIsPluBox, m_fixedValues[0], m_fixedValues[1], m_okButton,
                 m_cancelOptionsButton});
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_okButton);
    buttons->addWidget(m_cancelOptionsButton);

    auto* content = new QVBoxLayout;
    content->setContentsMargins(14, 10, 14, 10);
    content->setSpacing(8);
    content->addLayout(form);
    content->addLayout(weightBases);
    content->addLayout(extras);
    content->addStretch(1);
    content->addLayout(buttons);

    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_optionHeader);
    layout->addLayout(content, 1);
    return page;
}

QWidget* TfrmPonder::buildLogPage() {
    auto* page = new QWidget;
    page->setObjectName("LogPage");
    page->setWindowTitle("Log");

    auto pane = [page](const QString& name, const QColor& colour) {
        auto* memo = new LogPane(page);
        memo->setObjectName(name);
        memo->setFont(fixedPitchFont());
        memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        QPalette palette = memo->palette();
        palette.setColor(QPalette::Base, colour);
        palette.setColor(QPalette::Text, Qt::black);
        memo->setPalette(palette);
        return memo;
    };
    // Two distinct pale backgrounds tell the two export logs apart.
    m_exportLog1 = pane("Memo1", QColor(0xff, 0xff, 0xc0));
    m_exportLog2 = pane("Memo2", QColor(0xff, 0xff, 0xe1));

    m_logText = new QTextEdit(page);
    m_logText->setObjectName("wwDBRichEdit1");
    m_logText->setReadOnly(true);
    m_logText->setFont(fixedPitchFont());
    // Never shown. It holds the collected scale log as plain text for the viewer.
    m_logText->hide();

    auto* backButton = new QPushButton("&Cancel", page);
    backButton->setObjectName("cxButton2");
    // Leaves the Log page without storing anything.
    connect(backButton, &QPushButton::clicked, this, [this] { showPage(m_scalePage); });

    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(m_exportLog1, 1);
    layout->addWidget(m_exportLog2, 1);
    layout->addWidget(backButton, 0, Qt::AlignRight);
    return page;
}

void TfrmPonder::buildStatusBar() {
    auto* bar = new QStatusBar(this);
    bar->setObjectName("StatusBar1");
    bar->setSizeGripEnabled(false);
    // Fixed panel widths. Panel 0 shows the caption and later the link status, panel 1 the store
    // code, and panel 2 today's date.
    m_status = new StatusPanels({345, 50, 75, 75, 50}, bar);
    m_status->setObjectName("StatusPanels");
    m_status->setMinimumWidth(0);
    m_status->setPanelText(0, StatusCaption);
    bar->addWidget(m_status, 1);
    setStatusBar(bar);
    m_linkTimer = new QTimer(this);
    // Polled every 200 ms while a link program runs. It is started by watchLinkProgram and stopped
    // by followLinkProgram.
    m_linkTimer->setInterval(200);
    connect(m_linkTimer, &QTimer::timeout, this, &TfrmPonder::followLinkProgram);
}

void TfrmPonder::connectActions() {
    connect(m_targetLabel, &ClickLabel::clicked, this, &TfrmPonder::send);
    connect(m_sendButton, &QPushButton::clicked, this, &TfrmPonder::send);
    connect(m_optionButton, &QToolButton::clicked, this, &TfrmPonder::optionAction);
    connect(m_hiddenOptionButton, &QPushButton::clicked, this, &TfrmPonder::optionAction);
    connect(m_viewLogButton, &QToolButton::clicked, this, &TfrmPonder::viewLog);
    connect(m_hiddenViewLogButton, &QPushButton::clicked, this, &TfrmPonder::viewLog);
    connect(m_closeButton, &QToolButton::clicked, this, &QWidget::close);
    connect(m_cancelButton, &QPushButton::clicked, this, &QWidget::close);
    connect(m_openFileButton, &QToolButton::clicked, this,
            [this] { pickTargetFile(QFileDialog::AcceptOpen); });
    connect(m_saveFileButton, &QToolButton::clicked, this,
            [this] { pickTargetFile(QFileDialog::AcceptSave); });
    // Only the operator's changes: choosing from the list or typing.
    connect(m_targetCombo, &QComboBox::activated, this,
            [this](int index) { targetChangedByOperator(m_targetCombo->itemText(index)); });
    connect(m_targetCombo->lineEdit(), &QLineEdit::textEdited, this,
            &TfrmPonder::targetChangedByOperator);

    // Alt+S sends only while focus is within the Scale page.
    auto* sendKey = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_S), m_scalePage);
    sendKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(sendKey, &QShortcut::activated, this, &TfrmPonder::send);
    // Esc closes an open list or calendar first; the next one is Cancel.
    auto* cancelKey = new QShortcut(QKeySequence(Qt::Key_Escape), m_optionPage);
    cancelKey->setContext(Qt::WidgetWithChildrenShortcut);
    auto* escapeWatch = new PopupEscapeWatch(this);
    connect(cancelKey, &QShortcut::activated, this, [this, escapeWatch] {
        // Popups are closed first. Options are cancelled only when no popup was open and this Esc
        // did not just close one.
        if (!closePopups() && !escapeWatch->escapeClosesPopup())
            cancelOptions();
    });
    // SEND belongs to the Scale page: here Alt+S must not reach a field as text.
    auto* noSendKey = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_S), m_optionPage);
    noSendKey->setContext(Qt::WidgetWithChildrenShortcut);

    connectOptionEdits();
}

void TfrmPonder::connectOptionEdits() {
    auto setByOperator = [this](QWidget* field) {
        // Marks the field as set, so that acceptOptions writes its key.
        return [this, field] { m_setOptions.insert(field); };
    };
    connect(m_priceLevelCombo, &QComboBox::activated, this, setByOperator(m_priceLevelCombo));
    connect(m_priceLevelCombo->lineEdit(), &QLineEdit::textEdited, this,
            setByOperator(m_priceLevelCombo));
    connect(m_skuWeightBase, &ChoiceGroup::chosen, this, setByOperator(m_skuWeightBase));
    connect(m_scaleWeightBase, &ChoiceGroup::chosen, this, setByOperator(m_scaleWeightBase));
    connect(m_barcodeIsPluBox, &QCheckBox::clicked, this, setByOperator(m_barcodeIsPluBox));
    // Keeps the operator's own tick apart from a model's forced one, so that showBarcodeBoxFor can
    // restore it for a model that does not lock the box.
    connect(m_barcodeIsPluBox, &QCheckBox::clicked, this,
            [this](bool checked) { m_barcodeChoice = checked; });
    for (QLineEdit* field : m_fixedValues)
        connect(field, &QLineEdit::textEdited, this, setByOperator(field));
}

void TfrmPonder::paintLook(const Theme& look) {
    m_header->setPixmap(scaleHeaderPicture(m_header->size(), HeaderLine, look));
    m_optionHeader->setPixmap(optionHeaderPicture(m_optionHeader->size(), look));
    // A vertical gradient from the light colour at the top to the dark one at the bottom, with a
    // dark border.
    m_targetPanel->setStyleSheet(
        QString("QFrame#TargetPanel { border-radius: 8px; border: 1px solid %1;"
                " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %2, stop:1 %1); }")
            .arg(look.dark.name(), look.light.name()));
    m_optionButton->setIcon(optionIcon(look));
    m_viewLogButton->setIcon(logIcon(look));
    m_saveFileButton->setIcon(saveIcon(look));
}

void TfrmPonder::applyTheme(int themeIndex) {
    // An index with no theme leaves the current look unchanged.
    if (const Theme* theme = themeAt(themeIndex)) {
        setStyleSheet(themeStyleSheet(*theme));
        paintLook(*theme);
    }
}

void TfrmPonder::setUpWindow() {
    // The first exception skips the remaining steps and is reported through the frontend. The
    // window is still shown.
    try {
        takeStartupValues();
        openSettingsAndData();
        showOptionValues();
        showSelections();
        showFileFields();
        showPage(m_scalePage);
        m_status->setPanelText(1, decodeText(m_register.storeCode));
        m_status->setPanelText(2, m_today.toString(DateFormat));
    } catch (const std::exception& error) {
        reportError(*m_frontend, error.what());
    }
}

void TfrmPonder::takeStartupValues() {
    // Dates are shown and passed on with explicit formats; no process-wide
    // format is needed.
    m_today = QDate::currentDate();
    m_register = readRegisterValues(m_appFolder);
    // The theme comes from the register values, so it can only be applied after they are read.
    applyTheme(m_register.themeIndex);
    m_changedSinceDate->setDate(m_today);
    m_optionDate->setDate(m_today);
    // Enabled only once the register values are read.
    for (QPushButton* button : {m_hiddenOptionButton, m_hiddenViewLogButton, m_sendButton})
        button->setEnabled(true);
}

void TfrmPonder::openSettingsAndData() {
    m_settings.emplace(openSettingsFile(m_appFolder));
    m_settings->flush();
    // Opened before the source system is read: for the empty source system.
    openStartupData();
}

void TfrmPonder::openStartupData() {
    // The empty first argument is the source system this module is opened for. dmScale then points
    // to it until releaseDataModules runs.
    m_startupData = std::make_unique<TdmScale>("", m_appFolder, *m_frontend);
    dmScale = m_startupData.get();
}

bool TfrmPonder::startupDataFailed() const {
    // False when no start-up module exists at all.
    return m_startupData && m_startupData->openFailure();
}

void TfrmPonder::retryStartupData() {
    // Releasing first also clears dmScale, which openStartupData then points at the new module.
    releaseDataModules();
    openStartupData();
    // The stored price level is applied only when the new module has opened.
    if (!m_startupData->openFailure())
        applyStartupPriceLevel(*m_startupData,
                               settings().readString("GENERAL", "DEFAULT_PRICE", ""));
}

void TfrmPonder::showOptionValues() {
    const std::string priceLevel = m_settings->readString("GENERAL", "DEFAULT_PRICE", "");
    m_priceLevelCombo->setEditText(decodeText(priceLevel));
    // Marked as set even when the key is missing: the set-up has reached this field.
    m_setOptions.insert(m_priceLevelCombo);
    // A store database that did not open has said why, once; the set-up goes on.
    if (!m_startupData->openFailure())
        applyStartupPriceLevel(*m_startupData, priceLevel);

    m_skuWeightBase->setPosition(
        clampWeightBase(m_settings->readWholeNumberText("GENERAL", "CALCULATION_PLU", "0")));
    m_setOptions.insert(m_skuWeightBase);
    m_scaleWeightBase->setPosition(
        clampWeightBase(m_settings->readWholeNumberText("GENERAL", "CALCULATION_SCALE", "1")));
    m_setOptions.insert(m_scaleWeightBase);
    // Remembered before showSelections runs, since showBarcodeBoxFor may force a tick but then
    // falls back to this choice.
    m_barcodeChoice = m_settings->readBool("GENERAL", "BARCODE_PLUCODE", false);
    m_barcodeIsPluBox->setChecked(m_barcodeChoice);
    m_setOptions.insert(m_barcodeIsPluBox);
    for (size_t index = 0; index < m_fixedValues.size(); ++index) {
        m_fixedValues[index]->setText(
            decodeText(m_settings->readString("GENERAL", fixedValueKey(index), "0")));
        m_setOptions.insert(m_fixedValues[index]);
    }
}

void TfrmPonder::showSelections() {
    const std::string source = m_settings->readString("GENERAL", "DEFAULT_SOURCE", "");
    const std::string target = m_settings->readString("GENERAL", "DEFAULT_TARGET", "");
    m_sourceCombo->setEditText(decodeText(source));
    m_targetCombo->setEditText(decodeText(target));
    m_setOptions.insert(m_targetCombo);
    m_targetLabel->setText(decodeText(target));

    showBarcodeBoxFor(target);

    const std::string fileLog = m_settings->readString("GENERAL", "FILE_LOG", "N");
    // Only a value starting with Y or y shows the panes: "Yes" shows them, while "N" or an empty
    // value hides them.
    const bool showLogs = startsWith(fileLog, "Y") || startsWith(fileLog, "y");
    m_exportLog1->setVisible(showLogs);
    m_exportLog2->setVisible(showLogs);
}

void TfrmPonder::showFileFields() {
    // The bytes as stored, not the shown texts: those need not encode back alike.
    const std::string source = m_settings->readString("GENERAL", "DEFAULT_SOURCE", "");
    const std::string target = m_settings->readString("GENERAL", "DEFAULT_TARGET", "");
    // Depends on showSelections having put the stored source into the combo first.
    setSourceRowState(m_sourceCombo->currentText());
    m_sourceFileField->setText(decodeText(startupSourceFile(*m_settings, source, m_appFolder)));
    m_targetFileField->setText(decodeText(startupTargetFile(*m_settings, target, m_appFolder)));
    // false: at start-up the changed-since row keeps the visibility it was built with.
    setTargetState(m_targetCombo->currentText(), false);
}

void TfrmPonder::setSourceRowState(const QString& source) {
    // Only the Tillv10 source hides the source file row and the open button. Any other source
    // leaves them as built.
    if (sourceSystemOf(encodeText(source)) != SourceSystem::Tillv10)
        return;
    m_sourceFileLabel->hide();
    m_sourceFileField->hide();
    m_sourceFileField->setEnabled(false);
    setFieldColour(m_sourceFileField, true);
    m_openFileButton->hide();
    m_openFileButton->setEnabled(false);
}

void TfrmPonder::showBarcodeBoxFor(const std::string& target) {
    const TargetModel* model = findTargetModel(target);
    // An unknown or empty model does not lock the box.
    const bool locked = model && model->barcodeBox == BarcodeBox::TickedAndLocked;
    // A locked model forces the tick without changing m_barcodeChoice.
    m_barcodeIsPluBox->setChecked(locked || m_barcodeChoice);
    m_barcodeIsPluBox->setEnabled(!locked);
}

void TfrmPonder::setTargetState(const QString& target, bool withChangedSince) {
    const bool fixedFile = isFixedFileTarget(target);
    m_targetFileField->setEnabled(!fixedFile);
    setFieldColour(m_targetFileField, fixedFile);
    m_saveFileButton->setEnabled(!fixedFile);
    // The View Log button shows only for a fixed-file target. It keeps its place when hidden, so
    // the other buttons do not shift.
    m_viewLogButton->setVisible(fixedFile);
    if (withChangedSince) {
        m_changedSinceBox->setVisible(fixedFile);
        m_changedSinceDate->setVisible(fixedFile);
    }
}

bool TfrmPonder::closePopups() {
    bool closed = false;
    // Loops because popups can be stacked, and closing one may leave another active.
    while (QWidget* popup = QApplication::activePopupWidget()) {
        popup->close();
        if (popup == QApplication::activePopupWidget())
            break; // it refuses to close
        closed = true;
    }
    return closed;
}

void TfrmPonder::showPage(QWidget* page) {
    // Popups are closed and the click guard told before the page switches, so that the second
    // click of a double click does not reach the new page.
    closePopups();
    m_clickGuard->pageChanged();
    m_tabStrip->hide();
    m_tabStrip->setCurrentIndex(m_pages->indexOf(page));
    m_pages->setCurrentWidget(page);
    // Focus moves to each page's first control: the send label or the model combo.
    if (page == m_scalePage)
        m_targetLabel->setFocus();
    else if (page == m_optionPage)
        m_targetCombo->setFocus();
}

void TfrmPonder::runAction(const std::function<void()>& action) {
    // m_busy counts nested actions: priceLevelRows runs one while an action may already be
    // running.
    ++m_busy;
    try {
        // Any std::exception is caught, so the decrement below always runs for those.
        action();
    } catch (const std::exception& error) {
        reportError(*m_frontend, error.what());
    }
    --m_busy;
    // Only the outermost action closes. closeEvent then sees m_busy at 0 and accepts.
    if (m_busy == 0 && m_closeWaiting) {
        m_closeWaiting = false;
        close();
    }
}

IniFile& TfrmPonder::settings() {
    // Throws rather than returning a dangling reference. Within runAction the error is reported to
    // the operator.
    if (!m_settings)
        throw Error("The settings file is not open");
    return *m_settings;
}

Session TfrmPonder::session() {
    return Session{m_appFolder, settings(), m_register.flagCode};
}

void TfrmPonder::send() {
    runAction([this] {
        SendRequest request;
        request.targetLabel = encodeText(m_targetLabel->text());
        request.source = encodeText(m_sourceCombo->currentText());
        request.target = encodeText(m_targetCombo->currentText());
        request.sourceFile = encodeText(m_sourceFileField->text());
        request.targetFile = encodeText(m_targetFileField->text());
        request.changedSince = m_changedSinceBox->isChecked();
        request.changedSinceDate = toDateTime(m_changedSinceDate->date());
        request.clock = currentDateTime();
        Session current = session();
        // The watch is made before the send, with the scale log file of the target it names.
        auto watch = std::make_unique<WatchingStarter>(
            m_appFolder, scaleLogNames(current.settings, request.target, m_appFolder).logFile);
        const SendResult result = runSend(request, current, *m_frontend, *watch);
        // With nothing to send, a store database that failed is tried again,
        // and the operator hears again what is missing.
        if (result == SendResult::NothingToDo && startupDataFailed())
            retryStartupData();
        // Ownership moves to the window only when the send has started the link program. Otherwise
        // the watch is destroyed here.
        if (watch->started())
            watchLinkProgram(std::move(watch), request.target);
    });
}

void TfrmPonder::watchLinkProgram(std::unique_ptr<WatchingStarter> watch,
                                  const std::string& target) {
    // An unknown item count is shown as 0.
    const int64_t items = watch->items().value_or(0);
    m_status->setPanelText(0, decodeText(linkStartedText(target, items, currentDateTime())));
    // A watch left from an earlier send is replaced, and the timer follows only the new one.
    m_linkWatch = std::move(watch);
    m_linkTarget = target;
    m_linkTimer->start();
}

void TfrmPonder::followLinkProgram() {
    // With no watch, or a program still running, this tick does nothing.
    std::optional<LinkOutcome> outcome = m_linkWatch ? m_linkWatch->ended() : std::nullopt;
    if (!outcome)
        return;
    m_linkTimer->stop();
    m_status->setPanelText(0, decodeText(linkEndedText(m_linkTarget, *outcome)));
    // A history warning is looked for only once the program has ended, just before the watch is
    // dropped.
    if (std::optional<std::string> warning = m_linkWatch->historyWarning())
        m_frontend->showWarning(*warning);
    m_linkWatch.reset();
}

void TfrmPonder::optionAction() {
    runAction([this] {
        // With the Bravus source, this button runs a conversion and does not open the Option page.
        if (sourceSystemOf(encodeText(m_sourceCombo->currentText())) == SourceSystem::Bravus) {
            ConvertRequest request{
                encodeText(m_sourceCombo->currentText()), encodeText(m_targetCombo->currentText()),
                encodeText(m_sourceFileField->text()), encodeText(m_targetFileField->text())};
            Session current = session();
            runConversion(request, current, *m_frontend);
            return;
        }
        if (aliasKnown(m_appFolder, "POSAPP")) {
            // The price-level list comes from the start-up data: a database
            // that failed may be there now.
            if (startupDataFailed())
                retryStartupData();
            // The target file and changed-since visibility are saved, so that cancelOptions can
            // put the Scale page back as it was.
            m_scaleTargetBeforeOptions = {m_targetFileField->text(),
                                          m_changedSinceBox->isVisibleTo(m_scalePage)};
            showPage(m_optionPage);
        } else
            m_boxes.error("Alias No Found :  [POSAPP]");
    });
}

void TfrmPonder::viewLog() {
    runAction([this] {
        const QString target = m_targetCombo->currentText();
        const ScaleLogNames names = scaleLogNames(settings(), encodeText(target), m_appFolder);
        m_logText->clear();
        std::optional<std::vector<std::string>> lines = collectScaleLog(names);
        // No log found: the operator sees which names were looked for, and no viewer opens.
        if (!lines) {
            m_boxes.error(decodeText(scaleLogNotFoundText(names)));
            return;
        }
        QStringList text;
        for (const std::string& line : *lines)
            text << decodeText(line);
        m_logText->setPlainText(text.join('\n'));

        QStringList files;
        for (const std::string& line : scaleLogFileLines(names))
            files << decodeText(line);
        // The viewer gets the target, the list of log files and the collected text, drawn in the
        // same fixed-pitch font.
        ScaleLogViewer viewer(target, files.join('\n'), m_logText->toPlainText(), m_logText->font(),
                              this);
        m_boxes.run(viewer);
    });
}

void TfrmPonder::acceptOptions() {
    runAction([this] {
        // A model name that no model has would become the default target.
        const std::string target = encodeText(m_targetCombo->currentText());
        // A blank name passes, so that an empty target may be stored.
        if (!trimBlanks(target).empty() && !findTargetModel(target)) {
            m_frontend->showErrorMessage(unknownModelText(target));
            return;
        }
        IniFile& store = settings();
        // A field the set-up did not reach holds no value of the settings:
        // only what the operator set there is stored.
        auto storeIfSet = [&](const QWidget* field, const std::string& key,
                              const std::string& value) {
            if (m_setOptions.contains(field))
                store.writeString("GENERAL", key, value);
        };
        storeIfSet(m_priceLevelCombo, "DEFAULT_PRICE",
                   encodeText(m_priceLevelCombo->currentText()));
        const int sku = m_skuWeightBase->position();
        const int scale = m_scaleWeightBase->position();
        storeIfSet(m_skuWeightBase, "CALCULATION_PLU", std::to_string(sku));
        storeIfSet(m_scaleWeightBase, "CALCULATION_SCALE", std::to_string(scale));
        storeIfSet(m_barcodeIsPluBox, "BARCODE_PLUCODE",
                   m_barcodeIsPluBox->isChecked() ? "1" : "0");
        // The factor is written only when both bases hold a choice and both were set. For example,
        // SKU position 0 with scale position 1 stores weightBaseFactor(0, 1).
        if (sku != NoWeightBase && scale != NoWeightBase &&
            m_setOptions.contains(m_skuWeightBase) && m_setOptions.contains(m_scaleWeightBase))
            store.writeString("GENERAL", "CALCULATION_VALUE", weightBaseFactor(sku, scale));
        for (size_t index = 0; index < m_fixedValues.size(); ++index)
            storeIfSet(m_fixedValues[index], fixedValueKey(index),
                       encodeText(m_fixedValues[index]->text()));
        showPage(m_scalePage);
        // The target and the send label change only when the set-up or the operator has touched
        // the model combo.
        if (m_setOptions.contains(m_targetCombo)) {
            store.writeString("GENERAL", "DEFAULT_TARGET",
                              encodeText(m_targetCombo->currentText()));
            m_targetLabel->setText(m_targetCombo->currentText());
        }
    });
}

void TfrmPonder::cancelOptions() {
    runAction([this] {
        // Reads the stored target back, which drops any model typed or chosen on the Option page.
        const QString target = decodeText(settings().readString("GENERAL", "DEFAULT_TARGET", ""));
        m_targetCombo->setEditText(target);
        m_targetLabel->setText(target);
        // The target row as it was, so that a SEND stores the label's model
        // with its own file.
        m_targetFileField->setText(m_scaleTargetBeforeOptions.file);
        // false leaves the changed-since row alone. The two lines after it restore the row from
        // the saved state.
        setTargetState(target, false);
        showBarcodeBoxFor(encodeText(target));
        m_changedSinceBox->setVisible(m_scaleTargetBeforeOptions.changedSinceShown);
        m_changedSinceDate->setVisible(m_scaleTargetBeforeOptions.changedSinceShown);
        showPage(m_scalePage);
    });
}

void TfrmPonder::targetChangedByOperator(const QString& target) {
    // Marked before the action runs, so the mark stays even if the action throws.
    m_setOptions.insert(m_targetCombo);
    runAction([this, target] {
        setTargetState(target, true);
        showBarcodeBoxFor(encodeText(target));
        // An empty name leaves the file field as it was. Otherwise the field takes TARGET_FILE
        // from the model's own settings section, or stays empty when that key is missing.
        if (!target.isEmpty())
            m_targetFileField->setText(
                decodeText(settings().readString(encodeText(target), "TARGET_FILE", "")));
    });
}

void TfrmPonder::pickTargetFile(QFileDialog::AcceptMode mode) {
    const bool open = mode == QFileDialog::AcceptOpen;
    QFileDialog picker(this);
    picker.setObjectName(open ? "opdSource" : "SaveTarget");
    picker.setAcceptMode(mode);
    picker.setFileMode(open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    picker.setNameFilters(nameFilters(FileFilter));
    const QString current = QString::fromStdString(
        resolveName(encodeText(m_targetFileField->text())).parent_path().string());
    picker.setDirectory(QDir(current).exists() ? current : QString::fromStdString(m_appFolder));
    // Only the first selected file is taken, shown with the platform's path separators.
    if (m_boxes.run(picker) == QDialog::Accepted && !picker.selectedFiles().isEmpty())
        m_targetFileField->setText(QDir::toNativeSeparators(picker.selectedFiles().first()));
}

std::vector<LookupRow> TfrmPonder::priceLevelRows() {
    std::vector<LookupRow> rows;
    // With no module or a closed table, the list is empty and no action runs.
    if (!m_startupData || !m_startupData->tblPriceLevel().isOpen())
        return rows;
    // Run as an action so that a failing read is reported. The rows gathered before the failure
    // are still returned.
    runAction([this, &rows] {
        RecordSet& levels = m_startupData->tblPriceLevel();
        for (levels.first(); !levels.eof(); levels.next())
            rows.push_back({fieldText(levels, "M_CODE"), fieldText(levels, "M_DESC"),
                            fieldText(levels, "M_ODESC")});
    });
    return rows;
}

void TfrmPonder::releaseDataModules() {
    // dmScale is cleared only when it points to this window's module.
    if (dmScale == m_startupData.get())
        dmScale = nullptr;
    m_startupData.reset();
}

void TfrmPonder::closeEvent(QCloseEvent* event) {
    // A close asked for while an action runs is carried out once it returns.
    if (m_busy > 0) {
        m_closeWaiting = true;
        // Ignoring the event keeps the window open. runAction closes it again once the outer
        // action returns.
        event->ignore();
        return;
    }
    releaseDataModules();
    // The settings file closes after the data module is released.
    m_settings.reset();
    event->accept();
}

bool TfrmPonder::eventFilter(QObject* watched, QEvent* event) {
    // A disabled field receives no input, but its filter still sees the clicks.
    if (watched == m_targetFileField && event->type() == QEvent::MouseButtonDblClick &&
        m_targetFileField->isEnabled()) {
        pickTargetFile(QFileDialog::AcceptOpen);
        // Consumes the double click, so the field itself does not also act on it.
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

} // namespace pondus
