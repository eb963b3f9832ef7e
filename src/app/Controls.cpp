#include "app/Controls.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCalendarWidget>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyleOptionComboBox>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

namespace pondus {

ClickLabel::ClickLabel(QWidget* parent) : QLabel(parent) {
    setFocusPolicy(Qt::StrongFocus);
}

void ClickLabel::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

namespace {

bool isClickKey(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
}

} // namespace

void ClickLabel::keyPressEvent(QKeyEvent* event) {
    if (!isClickKey(event->key())) {
        QLabel::keyPressEvent(event);
        return;
    }
    event->accept();
    if (!event->isAutoRepeat() && !repeatsHeldKey(*event))
        emit clicked();
}

void ClickLabel::keyReleaseEvent(QKeyEvent* event) {
    if (isClickKey(event->key())) {
        m_releasedKey = event->key();
        m_releaseTime = event->timestamp();
    }
    QLabel::keyReleaseEvent(event);
}

// An X server repeats a held key as a release and a press of the same time.
// The toolkit marks them as repeats only when it sees both at once, so a
// Return that closed a message box and is still held would otherwise reach
// the label as fresh presses, each of them a send. A synthesised event
// carries no time and is never taken for a repeat.
bool ClickLabel::repeatsHeldKey(const QKeyEvent& press) const {
    return press.timestamp() != 0 && press.key() == m_releasedKey &&
           press.timestamp() == m_releaseTime;
}

ChoiceGroup::ChoiceGroup(const QString& title, const QStringList& items, QWidget* parent)
    : QGroupBox(title, parent), m_buttons(new QButtonGroup(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(2);
    layout->setContentsMargins(12, 6, 8, 6);
    for (int index = 0; index < items.size(); ++index) {
        auto* button = new QRadioButton(items[index], this);
        m_buttons->addButton(button, index);
        layout->addWidget(button);
    }
    connect(m_buttons, &QButtonGroup::idClicked, this, &ChoiceGroup::chosen);
}

int ChoiceGroup::position() const {
    return m_buttons->checkedId();
}

void ChoiceGroup::setPosition(int position) {
    if (QAbstractButton* button = m_buttons->button(position)) {
        button->setChecked(true);
        return;
    }
    // An exclusive group cannot uncheck its last choice by itself.
    m_buttons->setExclusive(false);
    for (QAbstractButton* button : m_buttons->buttons())
        button->setChecked(false);
    m_buttons->setExclusive(true);
}

LookupCombo::LookupCombo(const QStringList& titles, const std::vector<int>& widths, QWidget* parent)
    : QComboBox(parent), m_model(new QStandardItemModel(0, int(titles.size()), this)) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);
    m_model->setHorizontalHeaderLabels(titles);
    setModel(m_model);

    auto* table = new QTableView(this);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setShowGrid(true);
    table->verticalHeader()->hide();
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
    table->horizontalHeader()->setStretchLastSection(false);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setView(table);

    const int character = table->fontMetrics().averageCharWidth();
    int total = 0;
    for (size_t column = 0; column < widths.size(); ++column) {
        int width = widths[column] * character + 8;
        table->setColumnWidth(int(column), width);
        total += width;
    }
    table->setMinimumWidth(total + table->verticalScrollBar()->sizeHint().width() + 4);
}

void LookupCombo::showPopup() {
    // Refilling the model would otherwise replace what the operator typed.
    const QString text = currentText();
    m_model->removeRows(0, m_model->rowCount());
    if (m_rows)
        for (const LookupRow& row : m_rows()) {
            QList<QStandardItem*> items;
            for (const QString& cell : row)
                items.append(new QStandardItem(cell));
            m_model->appendRow(items);
        }
    setCurrentIndex(findText(text));
    setEditText(text);
    QComboBox::showPopup();
    placePopupBeside(view()->window(), this);
}

DatePicker::DatePicker(QWidget* parent) : QDateEdit(parent) {
    setCalendarPopup(true);
    calendarWidget()->window()->installEventFilter(this);
}

QSize DatePicker::sizeHint() const {
    QSize hint = QDateEdit::sizeHint();
    hint.rwidth() += textShortfall(hint);
    return hint;
}

int DatePicker::textShortfall(const QSize& size) const {
    // The field as the picker lays it out with its calendar popup: as the
    // edit field of an editable combo box.
    QStyleOptionComboBox option;
    option.initFrom(this);
    option.rect = QRect(QPoint(0, 0), size);
    option.editable = true;
    option.subControls = QStyle::SC_ComboBoxEditField;
    const int field =
        style()
            ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this)
            .width();
    // The widest date: every digit of the format the widest digit.
    const QFontMetrics metrics = lineEdit()->fontMetrics();
    QChar widestDigit = u'0';
    for (char16_t digit = u'1'; digit <= u'9'; ++digit)
        if (metrics.horizontalAdvance(QChar(digit)) > metrics.horizontalAdvance(widestDigit))
            widestDigit = QChar(digit);
    QString widest = displayFormat();
    for (QChar& c : widest)
        if (c.isLetter())
            c = widestDigit;
    // A line edit keeps 2 pixels free on each side, and 1 for the cursor.
    const int needed = metrics.horizontalAdvance(widest) + 2 * 2 + 1;
    return std::max(0, needed - field);
}

bool DatePicker::focusNextPrevChild(bool next) {
    return QWidget::focusNextPrevChild(next);
}

bool DatePicker::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show && watched == calendarWidget()->window())
        placePopupBeside(calendarWidget()->window(), this);
    return QDateEdit::eventFilter(watched, event);
}

void placePopupBeside(QWidget* popup, const QWidget* field) {
    const QRect window = field->window()->frameGeometry();
    const QRect screen = field->screen()->availableGeometry();
    const QRect place(field->mapToGlobal(QPoint(0, 0)), field->size());
    const QSize size = popup->size();

    int left = std::min(place.left(), window.right() + 1 - size.width());
    left =
        std::clamp(left, screen.left(), std::max(screen.left(), screen.right() + 1 - size.width()));

    const int below = place.bottom() + 1;
    const int above = place.top() - size.height();
    int top = below;
    if (below + size.height() > window.bottom() + 1 && above >= window.top())
        top = above;
    else if (below + size.height() > screen.bottom() + 1 && above >= screen.top())
        top = above;
    top =
        std::clamp(top, screen.top(), std::max(screen.top(), screen.bottom() + 1 - size.height()));
    popup->move(left, top);
}

PageChangeClickGuard::PageChangeClickGuard(QWidget* window) : QObject(window), m_window(window) {
    QCoreApplication::instance()->installEventFilter(this);
}

void PageChangeClickGuard::pageChanged() {
    // Only a page change that a click made: the one whose release was last.
    if (!m_sinceRelease.isValid() || m_sinceRelease.elapsed() > QApplication::doubleClickInterval())
        return;
    m_changedAt = m_lastRelease;
    m_sinceChange.start();
}

bool PageChangeClickGuard::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick &&
        type != QEvent::MouseButtonRelease)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != m_window)
        return false;
    const QPointF place = static_cast<QMouseEvent*>(event)->globalPosition();
    if (type == QEvent::MouseButtonRelease) {
        if (std::exchange(m_swallowRelease, false))
            return true;
        m_lastRelease = place;
        m_sinceRelease.start();
        return false;
    }
    const bool secondClick =
        m_sinceChange.isValid() && m_sinceChange.elapsed() < QApplication::doubleClickInterval() &&
        (place - m_changedAt).manhattanLength() <= QApplication::startDragDistance();
    if (secondClick)
        m_swallowRelease = true;
    return secondClick;
}

PopupEscapeWatch::PopupEscapeWatch(QObject* parent) : QObject(parent) {
    QCoreApplication::instance()->installEventFilter(this);
}

bool PopupEscapeWatch::eventFilter(QObject*, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress && type != QEvent::KeyRelease)
        return false;
    if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape)
        return false;
    // A press comes as a shortcut override and a key press; the popup may
    // close at the first of them.
    if (type == QEvent::KeyRelease)
        m_closesPopup = false;
    else if (QApplication::activePopupWidget())
        m_closesPopup = true;
    return false;
}

StatusPanels::StatusPanels(const std::vector<int>& widths, QWidget* parent) : QWidget(parent) {
    int left = 0;
    for (int width : widths) {
        auto* panel = new QLabel(this);
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setGeometry(left, 0, width - 2, 20);
        panel->setContentsMargins(3, 0, 3, 0);
        QFont small = panel->font();
        small.setPixelSize(11);
        panel->setFont(small);
        // The first panel holds a caption line; the others are centred.
        if (!m_panels.empty())
            panel->setAlignment(Qt::AlignCenter);
        m_panels.push_back(panel);
        left += width;
    }
    setFixedHeight(20);
}

void StatusPanels::setPanelText(int index, const QString& text) {
    QLabel* panel = m_panels[size_t(index)];
    // A text too long for its panel ends in "..." and shows whole as the tip.
    const int room = panel->contentsRect().width();
    const QString shown = panel->fontMetrics().elidedText(text, Qt::ElideRight, room);
    panel->setText(shown);
    panel->setToolTip(shown == text ? QString() : text);
}

QString StatusPanels::panelText(int index) const {
    const QLabel* panel = m_panels[size_t(index)];
    return panel->toolTip().isEmpty() ? panel->text() : panel->toolTip();
}

} // namespace pondus
