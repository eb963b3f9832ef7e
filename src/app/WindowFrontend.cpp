#include "app/WindowFrontend.h"

#include "app/LogPane.h"
#include "app/MessageBoxes.h"
#include "app/ProgressDialog.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QStringDecoder>

namespace pondus {

namespace {

// About 30 times a second: a gauge that moves more often looks no different.
constexpr qint64 RepaintIntervalMs = 33;

} // namespace

QString decodeText(std::string_view bytes) {
    QStringDecoder system(QStringDecoder::System, QStringConverter::Flag::Stateless);
    QString text = system.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    if (!system.hasError())
        return text;
    // Shop data in a single-byte code page on a system whose locale is UTF-8:
    // show each byte as its own character rather than as a replacement mark.
    return QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
}

std::string encodeText(const QString& text) {
    return text.toLocal8Bit().toStdString();
}

WindowFrontend::WindowFrontend(FrontendWidgets widgets, MessageBoxes& boxes)
    : m_widgets(widgets), m_boxes(boxes) {}

WindowFrontend::~WindowFrontend() = default;

void WindowFrontend::showProgress() {
    m_progress = std::make_unique<TdlgProgressing>(m_widgets.window);
    m_percent = 0;
    m_progress->show();
    m_progress->repaint();
    paintNow();
}

void WindowFrontend::setProgress(int percent) {
    m_percent = percent;
}

void WindowFrontend::closeProgress() {
    showLatestProgress();
    m_progress.reset();
}

void WindowFrontend::repaint() {
    if (m_sinceRepaint.isValid() && m_sinceRepaint.elapsed() < RepaintIntervalMs)
        return;
    paintNow();
}

void WindowFrontend::paintNow() {
    m_sinceRepaint.start();
    m_widgets.window->repaint();
    showLatestProgress();
    // Paint and other queued work only, the log panes' new lines among it: the
    // operator's clicks and keys wait in the queue until the running action
    // has returned.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// The gauge paints itself at once when its percentage text changes.
void WindowFrontend::showLatestProgress() {
    if (m_progress)
        m_progress->setPercent(m_percent);
}

void WindowFrontend::clearLogs() {
    m_widgets.memo1->clear();
    m_widgets.memo2->clear();
}

void WindowFrontend::appendLog1(std::string_view line) {
    m_widgets.memo1->appendLine(line);
}

void WindowFrontend::appendLog2(std::string_view line) {
    m_widgets.memo2->appendLine(line);
}

void WindowFrontend::setSendEnabled(bool enabled) {
    m_widgets.sendButton->setEnabled(enabled);
}

void WindowFrontend::setCancelEnabled(bool enabled) {
    m_widgets.cancelButton->setEnabled(enabled);
}

void WindowFrontend::showErrorMessage(std::string_view text) {
    showLatestProgress();
    m_boxes.error(decodeText(text));
}

void WindowFrontend::showErrorReport(std::string_view text) {
    showLatestProgress();
    m_boxes.report(decodeText(text));
}

void WindowFrontend::showMessage(std::string_view text) {
    showLatestProgress();
    m_boxes.information(decodeText(text));
}

} // namespace pondus
