#pragma once

#include "vmolite/web/kxcommonwebwidget.h"

#include <QPoint>

namespace vmolite {

// A common web widget the user moves by dragging its top edge.
class KxCommonWebDragableWidget : public KxCommonWebWidget
{
    Q_OBJECT

public:
    KxCommonWebDragableWidget(QWidget* parent, int width, int height, bool flag1, bool flag2, int number);
    ~KxCommonWebDragableWidget() override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool m_dragging = false;
    QPoint m_offset;
};

} // namespace vmolite
