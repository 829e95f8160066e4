#include "vmolite/web/kxcommonwebdragablewidget.h"

#include <QMouseEvent>

namespace {

constexpr int kDragEdge = 40;

} // namespace

namespace vmolite {

KxCommonWebDragableWidget::KxCommonWebDragableWidget(QWidget* parent, int width, int height, bool flag1,
                                                     bool flag2, int number)
    : KxCommonWebWidget(parent, width, height, flag1, flag2, number)
{}

KxCommonWebDragableWidget::~KxCommonWebDragableWidget() = default;

void KxCommonWebDragableWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && event->pos().y() < kDragEdge) {
        m_dragging = true;
        m_offset = event->globalPos() - frameGeometry().topLeft();
    }
    KxCommonWebWidget::mousePressEvent(event);
}

void KxCommonWebDragableWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging)
        move(event->globalPos() - m_offset);
    KxCommonWebWidget::mouseMoveEvent(event);
}

void KxCommonWebDragableWidget::mouseReleaseEvent(QMouseEvent* event)
{
    m_dragging = false;
    KxCommonWebWidget::mouseReleaseEvent(event);
}

} // namespace vmolite
