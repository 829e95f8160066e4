#include "vmolite/widgets/kframewidget.h"

KFrameWidget::KFrameWidget(QWidget* parent, Qt::WindowFlags flags)
    : KLiteWidgetBase(parent, flags | Qt::FramelessWindowHint)
{
    setAttribute(Qt::WA_TranslucentBackground);
}
