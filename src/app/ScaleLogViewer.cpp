/*
 * Shows a log text read-only in a modal dialog, with the file names above it and a find bar below.
 * Enter in the find field, the Find Next button and the find-next shortcut all lead to findNext.
 * findNext searches forward from the text cursor and goes round to the top once. The status label
 * beside the bar reports a miss and is cleared by the next hit.
 */
#include "app/ScaleLogViewer.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTextCursor>
#include <QVBoxLayout>

namespace pondus {

ScaleLogViewer::ScaleLogViewer(const QString& caption, const QString& files, const QString& text,
                               const QFont& font, QWidget* parent)
    : QDialog(parent), m_text(new QPlainTextEdit(this)), m_find(new QLineEdit(this)),
      m_status(new QLabel(this)) {
    setObjectName("ScaleLogViewer");
    setWindowTitle(caption);
    setModal(true);
    resize(680, 500);

    auto* fileNames = new QLabel(files, this);
    fileNames->setObjectName("ViewerFiles");
    fileNames->setTextInteractionFlags(Qt::TextSelectableByMouse);

    m_text->setObjectName("ViewerText");
    m_text->setReadOnly(true);
    // Without wrapping, each log line stays on one screen line.
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_text->setFont(font);
    m_text->setPlainText(text);

    m_find->setObjectName("FindText");
    m_find->setPlaceholderText("Find");
    m_find->setClearButtonEnabled(true);
    auto* findButton = new QPushButton("Find &Next", this);
    findButton->setObjectName("FindNext");
    // The button is not auto-default, so Enter in the find field does not also press it and search
    // twice.
    findButton->setAutoDefault(false);
    auto* closeButtons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // Enter belongs to the find field; a default Close would take it.
    closeButtons->button(QDialogButtonBox::Close)->setAutoDefault(false);

    auto* findLabel = new QLabel("&Find:", this);
    // The buddy makes the label's Alt+F mnemonic move focus into the find field.
    findLabel->setBuddy(m_find);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(findLabel);
    // The find field and the status label share the spare width equally.
    bottom->addWidget(m_find, 1);
    bottom->addWidget(findButton);
    bottom->addWidget(m_status, 1);
    bottom->addWidget(closeButtons);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fileNames);
    layout->addWidget(m_text, 1);
    layout->addLayout(bottom);

    connect(findButton, &QPushButton::clicked, this, &ScaleLogViewer::findNext);
    connect(m_find, &QLineEdit::returnPressed, this, &ScaleLogViewer::findNext);
    connect(closeButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Selecting the old find text lets the operator type over it at once.
    connect(new QShortcut(QKeySequence::Find, this), &QShortcut::activated, this, [this] {
        m_find->setFocus();
        m_find->selectAll();
    });
    connect(new QShortcut(QKeySequence::FindNext, this), &QShortcut::activated, this,
            &ScaleLogViewer::findNext);
}

bool ScaleLogViewer::findNext() {
    const QString wanted = m_find->text();
    // An empty find text leaves the cursor and the status label as they are.
    if (wanted.isEmpty())
        return false;
    bool found = m_text->find(wanted);
    if (!found) {
        // When nothing is found after the cursor, the search runs once more from the top. A text
        // that occurs only above the cursor is still found, and a missing one stops after two
        // passes.
        m_text->moveCursor(QTextCursor::Start);
        found = m_text->find(wanted);
    }
    // A hit clears any earlier not-found message.
    m_status->setText(found ? QString() : QString("\"%1\" not found").arg(wanted));
    return found;
}

} // namespace pondus
