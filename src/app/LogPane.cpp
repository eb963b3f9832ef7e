/*
 * Keeps appended log lines as undecoded bytes packed one after another into blocks, with one end
 * offset per line and the first line index of each block, so that bytesOf finds any line by a
 * binary search over the blocks. Lines are decoded only when painted or copied. appendLine posts
 * at most one queued showNewLines until that call runs, and that call refreshes the scroll ranges
 * and repaints once for everything appended meanwhile. The selection is a pair of line indices,
 * anchor and cursor, which the mouse handlers and selectAll set and which paintEvent and
 * selectedText read.
 */
#include "app/LogPane.h"

#include "app/WindowFrontend.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QStringList>
#include <algorithm>
#include <limits>

namespace pondus {

namespace {

// Left inset of the text in pixels. It is also added on both sides to the width that the
// horizontal scroll range covers.
constexpr int Margin = 4;
// A new block reserves at least this much. A longer line gets a block of its own size, so a line
// always fits in a single block.
constexpr size_t BlockSize = 64 * 1024;

} // namespace

LogPane::LogPane(QWidget* parent) : QAbstractScrollArea(parent) {
    setFocusPolicy(Qt::StrongFocus);
    updateScrollRanges();
}

void LogPane::clear() {
    // A showNewLines that is already queued still runs later. It then only works out the ranges
    // again for the empty pane.
    m_blocks = {};
    m_firstLineOfBlock = {};
    m_lineEnds = {};
    m_longestLine = 0;
    m_anchor = m_cursor = -1;
    updateScrollRanges();
    viewport()->update();
}

void LogPane::appendLine(std::string_view bytes) {
    // A new block starts only when the last one lacks room for the whole line. For example, with
    // 10 bytes free and a 20-byte line, the line opens a new block and those 10 bytes stay unused.
    if (m_blocks.empty() || m_blocks.back().capacity() - m_blocks.back().size() < bytes.size()) {
        m_blocks.emplace_back().reserve(std::max(BlockSize, bytes.size()));
        m_firstLineOfBlock.push_back(lineCount());
    }
    m_blocks.back().append(bytes);
    // The end is counted from the start of the line's own block. The line's start is the previous
    // line's end, or 0 for the block's first line.
    m_lineEnds.push_back(uint32_t(m_blocks.back().size()));
    m_longestLine = std::max(m_longestLine, bytes.size());
    // Coalesces a burst of appends: only the first append after a pass posts the refresh, and the
    // others find it already pending.
    if (m_refreshPosted)
        return;
    m_refreshPosted = true;
    QMetaObject::invokeMethod(
        this, [this] { showNewLines(); }, Qt::QueuedConnection);
}

std::string_view LogPane::bytesOf(int index) const {
    const auto next = std::upper_bound(m_firstLineOfBlock.begin(), m_firstLineOfBlock.end(), index);
    const size_t block = size_t(next - m_firstLineOfBlock.begin()) - 1;
    const size_t begin = index == m_firstLineOfBlock[block] ? 0 : m_lineEnds[size_t(index) - 1];
    return std::string_view(m_blocks[block]).substr(begin, m_lineEnds[size_t(index)] - begin);
}

QString LogPane::line(int index) const {
    return decodeText(bytesOf(index));
}

QString LogPane::linesText(int first, int last) const {
    QStringList lines;
    // Needs first <= last, which both callers ensure.
    lines.reserve(last - first + 1);
    for (int index = first; index <= last; ++index)
        lines.append(line(index));
    return lines.join('\n');
}

QString LogPane::toPlainText() const {
    // An empty pane returns a null string and does not ask linesText for the range 0 to -1.
    return lineCount() == 0 ? QString() : linesText(0, lineCount() - 1);
}

QString LogPane::selectedText() const {
    if (!hasSelection())
        return {};
    // A drag upward leaves the anchor below the cursor, so min and max put the range back in
    // order.
    return linesText(std::min(m_anchor, m_cursor), std::max(m_anchor, m_cursor));
}

void LogPane::selectAll() {
    if (lineCount() > 0)
        select(0, lineCount() - 1);
}

void LogPane::copy() const {
    if (hasSelection())
        QGuiApplication::clipboard()->setText(selectedText());
}

void LogPane::select(int anchor, int cursor) {
    m_anchor = anchor;
    m_cursor = cursor;
    viewport()->update();
}

// The lines that arrived since the last pass, at once.
void LogPane::showNewLines() {
    // Cleared first so that a line appended from here on posts a new pass.
    m_refreshPosted = false;
    updateScrollRanges();
    viewport()->update();
}

// Scrolled by whole lines downwards and by pixels sideways; the end stays in
// view when it was in view before. The width allows the widest character in
// every place of the longest line, which is exact for the fixed-pitch font
// the panes use and never cuts a line in another font.
void LogPane::updateScrollRanges() {
    const int visible = visibleLineCount();
    QScrollBar* vertical = verticalScrollBar();
    // Read before the range changes. For example, at value 90 of maximum 90, ten new lines raise
    // the maximum to 100 and the view follows. At value 50 it stays put.
    const bool atEnd = vertical->value() == vertical->maximum();
    // The top line's largest index leaves a full page below it. With 25 lines and 10 visible, the
    // range is 0 to 15.
    vertical->setRange(0, std::max(0, lineCount() - visible));
    if (atEnd)
        vertical->setValue(vertical->maximum());
    vertical->setPageStep(visible);
    vertical->setSingleStep(1);

    // Computed in 64 bits: a 300000-byte line at 8 px per character would already give 2400008 px.
    // The result is then clamped to int for the scroll bar.
    const qint64 textWidth = qint64(m_longestLine) * fontMetrics().maxWidth() + 2 * Margin;
    const int width = int(std::min<qint64>(textWidth, std::numeric_limits<int>::max()));
    QScrollBar* horizontal = horizontalScrollBar();
    horizontal->setRange(0, std::max(0, width - viewport()->width()));
    horizontal->setPageStep(viewport()->width());
    horizontal->setSingleStep(fontMetrics().averageCharWidth());
}

int LogPane::lineHeight() const {
    // At least 1, so that visibleLineCount and lineAt never divide by zero.
    return std::max(1, fontMetrics().lineSpacing());
}

int LogPane::visibleLineCount() const {
    // At least one line, even when the viewport is shorter than a line.
    return std::max(1, viewport()->height() / lineHeight());
}

int LogPane::lineAt(int y) const {
    if (lineCount() == 0)
        return -1;
    // The y value is relative to the viewport. A press below the last line picks the last line,
    // and an empty pane gives -1.
    return std::clamp(verticalScrollBar()->value() + y / lineHeight(), 0, lineCount() - 1);
}

void LogPane::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    const int height = lineHeight();
    const int first = verticalScrollBar()->value();
    // This includes a row that is only partly visible. A 105 px viewport with 10 px lines draws
    // rows first to first+10, eleven rows with the last one cut. An empty pane gives -1 and draws
    // nothing.
    const int last = std::min(lineCount() - 1, first + viewport()->height() / height);
    const int selectedFirst = std::min(m_anchor, m_cursor);
    const int selectedLast = std::max(m_anchor, m_cursor);
    const int x = Margin - horizontalScrollBar()->value();
    const int ascent = fontMetrics().ascent();
    for (int index = first, top = 0; index <= last; ++index, top += height) {
        const bool selected = hasSelection() && index >= selectedFirst && index <= selectedLast;
        if (selected)
            painter.fillRect(0, top, viewport()->width(), height, palette().highlight());
        painter.setPen(palette().color(selected ? QPalette::HighlightedText : QPalette::Text));
        // drawText places the baseline, so each row is shifted down by the ascent.
        painter.drawText(x, top + ascent, line(index));
    }
}

void LogPane::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // A resize changes both the number of visible lines and the viewport width that the ranges
    // depend on.
    updateScrollRanges();
}

void LogPane::keyPressEvent(QKeyEvent* event) {
    if (event == QKeySequence::Copy)
        copy();
    else if (event == QKeySequence::SelectAll)
        selectAll();
    else
        QAbstractScrollArea::keyPressEvent(event);
}

void LogPane::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return QAbstractScrollArea::mousePressEvent(event);
    const int index = lineAt(event->position().toPoint().y());
    if (index < 0)
        return;
    // Shift extends only an existing selection. Without one, the press selects just the line under
    // the mouse.
    const bool extend = (event->modifiers() & Qt::ShiftModifier) && hasSelection();
    select(extend ? m_anchor : index, index);
}

void LogPane::mouseMoveEvent(QMouseEvent* event) {
    // A drag only moves the cursor end of a selection that a left press has already started.
    if (!(event->buttons() & Qt::LeftButton) || !hasSelection())
        return QAbstractScrollArea::mouseMoveEvent(event);
    select(m_anchor, lineAt(event->position().toPoint().y()));
}

void LogPane::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    // The menu is built anew for each request, so its enabled states match the pane at that
    // moment.
    menu.addAction("&Copy", this, &LogPane::copy)->setEnabled(hasSelection());
    menu.addAction("Select &All", this, &LogPane::selectAll)->setEnabled(lineCount() > 0);
    menu.exec(event->globalPos());
}

} // namespace pondus
