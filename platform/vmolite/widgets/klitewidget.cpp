/*
 * Emits actionClicked when onActionClicked is called; an override replaces that.
 */
#include "vmolite/widgets/klitewidget.h"

KLiteWidget::KLiteWidget(QWidget* parent, Qt::WindowFlags flags)
    : KLiteWidgetBase(parent, flags)
{}

void KLiteWidget::onActionClicked()
{
    Q_EMIT actionClicked();
}
