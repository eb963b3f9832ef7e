#pragma once

#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <functional>
#include <vector>

class QButtonGroup;
class QStandardItemModel;

namespace pondus {

// A label that acts as a button: a click (press and release over it) emits
// clicked, and so does Enter or Space while it has the focus, which Tab and a
// click give it. A key held down does not click again: neither the repeats
// the system marks as such nor those it does not.
class ClickLabel : public QLabel {
    Q_OBJECT

public:
    explicit ClickLabel(QWidget* parent);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    bool repeatsHeldKey(const QKeyEvent& press) const;

    // The last release of Enter or Space that reached the label.
    int m_releasedKey = 0;
    quint64 m_releaseTime = 0;
};

// A group of exclusive choices whose position is -1 (no choice) or the index of
// the chosen item.
class ChoiceGroup : public QGroupBox {
    Q_OBJECT

public:
    ChoiceGroup(const QString& title, const QStringList& items, QWidget* parent);

    int position() const;
    void setPosition(int position);

signals:
    // The operator chose an item; setPosition does not emit it.
    void chosen(int position);

private:
    QButtonGroup* m_buttons;
};

// One row of a lookup selector's list, as shown.
using LookupRow = QStringList;

// An editable selector whose drop-down list is a table with titled columns,
// filled afresh each time the list is opened. Choosing a row puts its first
// column into the text; the text may also be typed, and typing never opens the
// list.
class LookupCombo : public QComboBox {
    Q_OBJECT

public:
    using RowSource = std::function<std::vector<LookupRow>()>;
    // widths: of each column, in characters.
    LookupCombo(const QStringList& titles, const std::vector<int>& widths, QWidget* parent);

    void setRowSource(RowSource source) { m_rows = std::move(source); }
    void showPopup() override;

private:
    QStandardItemModel* m_model;
    RowSource m_rows;
};

// A date field whose calendar opens from its arrow. Tab leaves the field
// rather than stepping through day, month and year (the arrow keys do that),
// so that the tab order follows the window.
class DatePicker : public QDateEdit {
    Q_OBJECT

public:
    explicit DatePicker(QWidget* parent);

    // Wide enough for any date of the display format: some styles (Windows'
    // own, without a theme's style sheet) leave the field a few pixels
    // narrower than the date, and its last digit is cut.
    QSize sizeHint() const override;

protected:
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // How much narrower than the widest date the text field of a picker of
    // that size is; 0 when it is wide enough.
    int textShortfall(const QSize& size) const;
};

// Moves a popup next to the field it belongs to: below it, or above it when
// it would hang below the field's window; shifted left so that it ends at the
// window's right edge, and kept within the screen.
void placePopupBeside(QWidget* popup, const QWidget* field);

// Keeps the second click of a double click from acting on what a page change
// has just put under the mouse: after pageChanged(), a press at the place of
// the click that changed the page, within the double-click time, goes
// nowhere, and so does its release. Watches the mouse events of one window.
class PageChangeClickGuard : public QObject {
    Q_OBJECT

public:
    explicit PageChangeClickGuard(QWidget* window);

    void pageChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_window;
    QPointF m_lastRelease;
    QElapsedTimer m_sinceRelease;
    QPointF m_changedAt;
    QElapsedTimer m_sinceChange;
    bool m_swallowRelease = false;
};

// Tells whether the Esc key now down found a list or a calendar open: that
// Esc closes the popup and nothing else, whichever of them sees it first.
class PopupEscapeWatch : public QObject {
    Q_OBJECT

public:
    explicit PopupEscapeWatch(QObject* parent);

    bool escapeClosesPopup() const { return m_closesPopup; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_closesPopup = false;
};

// The status bar's panels, side by side with fixed widths.
class StatusPanels : public QWidget {
    Q_OBJECT

public:
    StatusPanels(const std::vector<int>& widths, QWidget* parent);

    // A text longer than its panel shows cut, with an ellipsis, and whole as
    // the panel's tip; panelText gives it whole.
    void setPanelText(int index, const QString& text);
    QString panelText(int index) const;

private:
    std::vector<QLabel*> m_panels;
};

} // namespace pondus
