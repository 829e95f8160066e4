/*
 * Keeps at most one entry per object on the application's override cursor stack, since Qt pushes
 * on each set and pops on each restore.
 */
#include "oppanel/widgets/khoverarrowcursor.h"

#include <QApplication>

KHoverArrowCursor::~KHoverArrowCursor()
{
    leave();
}

void KHoverArrowCursor::enter()
{
    if (m_set)
        return;
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    m_set = true;
}

void KHoverArrowCursor::leave()
{
    if (!m_set)
        return;
    QApplication::restoreOverrideCursor();
    m_set = false;
}
