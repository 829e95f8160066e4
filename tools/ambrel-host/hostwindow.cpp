/*
 * Builds the host's main window as one column of label, stretch and fixed-height strip, into which
 * later widgets are inserted.
 */
#include "hostwindow.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int kLinkStripHeight = 32;

} // namespace

HostWindow::HostWindow(const QSize& size)
{
    setWindowTitle(QStringLiteral("ambrel-host"));
    resize(size);
    auto* central = new QWidget(this);
    setCentralWidget(central);
    m_layout = new QVBoxLayout(central);
    m_layout->addWidget(new QLabel(QStringLiteral("host window"), central), 0, Qt::AlignTop);
    m_layout->addStretch(1);
    // A text link sits where its parent puts it, at the parent's corner.
    m_linkStrip = new QWidget(central);
    m_linkStrip->setObjectName(QStringLiteral("ambrelHostLinkStrip"));
    m_linkStrip->setFixedHeight(kLinkStripHeight);
    m_layout->addWidget(m_linkStrip);
    show();
}

void HostWindow::place(QWidget* widget)
{
    // Index 1 is right under the label, so a second widget placed lands above the first.
    m_layout->insertWidget(1, widget, 0, Qt::AlignLeft);
    // A child added to a window already on screen stays hidden until it is shown itself.
    widget->show();
}
