/*
 * Places a popup window next to an anchor widget, above or below it, and shows it. The settings
 * are stored for use when popup runs, and m_above keeps the side chosen last. Without an anchor
 * the popup is sized and shown, but not moved.
 */
#include "vmolite/widgets/klitepopupwidget.h"

#include <QGuiApplication>
#include <QScreen>

KLitePopupWidget::KLitePopupWidget(QWidget* parent, Qt::WindowFlags flags)
    : KLiteWidgetContainerWindow(parent, flags)
{}

void KLitePopupWidget::resetPopupDirection(int direction)
{
    m_direction = direction;
    m_above = false;
}

void KLitePopupWidget::setPopupAnimationEnabled(bool enabled)
{
    m_animation = enabled;
}

void KLitePopupWidget::setPopupAnimationDuration(int ms)
{
    m_animationMs = qMax(0, ms);
}

void KLitePopupWidget::setAnchorSpacing(int spacing)
{
    m_spacing = spacing;
}

void KLitePopupWidget::popup(QWidget* anchor, bool activate, bool alignRight, bool preferAbove)
{
    m_anchor = anchor;
    // Comes first, because the placement below uses the final width and height.
    adjustSize();
    if (anchor) {
        const QRect at(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
        QScreen* screen = QGuiApplication::screenAt(at.center());
        const QRect room = screen ? screen->availableGeometry() : QRect();
        // QRect's right and bottom are the last pixels inside, hence the + 1 here and below.
        const int x = alignRight ? at.right() + 1 - width() : at.left();
        const int below = at.bottom() + 1 + m_spacing;
        const int above = at.top() - m_spacing - height();
        const bool fitsBelow = room.isNull() || below + height() <= room.bottom() + 1;
        const bool fitsAbove = room.isNull() || above >= room.top();
        preferAbove = preferAbove || m_direction == PopupTop;
        // The preferred side wins if it fits, and also if neither side does.
        m_above = preferAbove ? fitsAbove || !fitsBelow : !fitsBelow && fitsAbove;
        QPoint pos(x, m_above ? above : below);
        // The inner qMax keeps the bounds in order for a popup wider than the screen, which then
        // starts at the left edge.
        if (!room.isNull())
            pos.setX(qBound(room.left(), pos.x(), qMax(room.left(), room.right() + 1 - width())));
        // Windows are placed by their client area, so a frame never shifts them.
        if (isWindow())
            setGeometry(QRect(pos, size()));
        else
            move(parentWidget()->mapFromGlobal(pos));
    }
    show();
    raise();
    if (activate)
        activateWindow();
}
