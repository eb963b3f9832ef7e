/*
 * Builds the non-modal progress window: a caption and a gauge from 0 to 100 in a fixed 340 by 96
 * frame, placed at the centre of the primary screen's free area. setPercent moves the gauge and
 * keeps its value in range.
 */
#include "app/ProgressDialog.h"

#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

namespace pondus {

// CustomizeWindowHint with only the title hint drops the other title-bar buttons, so the operator
// cannot close the dialog while the work runs.
TdlgProgressing::TdlgProgressing(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      m_gauge(new QProgressBar(this)) {
    setObjectName("dlgProgressing");
    setWindowTitle("Progressing");
    setModal(false);

    auto* caption = new QLabel("Please wait...", this);
    m_gauge->setObjectName("Gauge1");
    m_gauge->setRange(0, 100);
    m_gauge->setValue(0);
    m_gauge->setTextVisible(true);
    m_gauge->setMinimumHeight(22);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 16);
    layout->setSpacing(10);
    layout->addWidget(caption);
    layout->addWidget(m_gauge);

    setFixedSize(340, 96);
    // The fixed size is set first, so rect() already has its final centre. With no primary screen,
    // the dialog keeps its default place.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TdlgProgressing::setPercent(int percent) {
    // Out-of-range values are pinned: 150 shows as 100 and -5 shows as 0.
    m_gauge->setValue(std::clamp(percent, 0, 100));
}

} // namespace pondus
