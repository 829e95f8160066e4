/*
 * Hides this window when its related window closes or hides, through an event filter that moves
 * along when the related window is replaced.
 */
#include "vmolite/widgets/klitewidgetcontainerwindow.h"

#include <QEvent>

KLiteWidgetContainerWindow::KLiteWidgetContainerWindow(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
{}

void KLiteWidgetContainerWindow::setImmutableRelatedWindow(QWidget* window)
{
    if (m_related)
        m_related->removeEventFilter(this);
    m_related = window;
    if (m_related)
        m_related->installEventFilter(this);
}

QWidget* KLiteWidgetContainerWindow::relatedWindow() const
{
    // QPointer turns null when the related window is destroyed; the parent's window then takes
    // over.
    if (m_related)
        return m_related;
    return parentWidget() ? parentWidget()->window() : nullptr;
}

bool KLiteWidgetContainerWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_related && (event->type() == QEvent::Close || event->type() == QEvent::Hide))
        hide();
    return QWidget::eventFilter(watched, event);
}
