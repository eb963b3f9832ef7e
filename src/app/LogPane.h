#pragma once

#include <QAbstractScrollArea>
#include <QString>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace pondus {

// A read-only export log pane (Memo1, Memo2). An export echoes two lines per
// record into each pane, hundreds of thousands in a large send; a text
// document spends more on each line than the export spends on its record. The
// pane keeps the lines as the bytes it was given, decodes only the lines it
// paints, and brings its scroll bars up to date once per pass of the event
// loop, however many lines arrived meanwhile.
//
// Lines are selected whole: with the mouse (Shift extends), or all at once;
// the copy key and the context menu copy them.
class LogPane : public QAbstractScrollArea {
    Q_OBJECT

public:
    explicit LogPane(QWidget* parent);

    void clear();
    void appendLine(std::string_view bytes);

    int lineCount() const { return int(m_lineEnds.size()); }
    // A line as shown: decoded from the shop's code page.
    QString line(int index) const;
    // Every line, one after the other, separated by a line feed.
    QString toPlainText() const;
    // The selected lines, likewise; empty when none is selected.
    QString selectedText() const;
    void selectAll();
    void copy() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    std::string_view bytesOf(int index) const;
    QString linesText(int first, int last) const;
    void showNewLines();
    void updateScrollRanges();
    int lineHeight() const;
    int visibleLineCount() const;
    int lineAt(int y) const;
    bool hasSelection() const { return m_anchor >= 0; }
    void select(int anchor, int cursor);

    // The lines' bytes, one after the other in blocks that never move once
    // written: fresh memory is what storing a line costs most, and a growing
    // buffer would copy every byte into fresh memory again. A line never
    // spans two blocks.
    std::vector<std::string> m_blocks;
    std::vector<int> m_firstLineOfBlock;
    std::deque<uint32_t> m_lineEnds; // where each line ends in its block
    size_t m_longestLine = 0;        // in bytes, for the horizontal scroll range
    bool m_refreshPosted = false;
    int m_anchor = -1; // the selected lines run from here...
    int m_cursor = -1; // ...to here, either way round
};

} // namespace pondus
