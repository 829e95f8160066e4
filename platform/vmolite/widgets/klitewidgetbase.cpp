/*
 * Fills the widget with its theme class's background, rounded by the theme's radius hint. The
 * class is read from a dynamic property at each paint; when it is empty, plain QWidget painting
 * applies.
 */
#include "vmolite/widgets/klitewidgetbase.h"

#include "vmolite/widgets/kdrawhelper.h"

#include <QPainter>

KLiteWidgetBase::KLiteWidgetBase(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
{}

void KLiteWidgetBase::applyThemeClass(const QString& themeClass)
{
    KDrawHelper::applyThemeClass(this, themeClass);
    update();
}

QString KLiteWidgetBase::themeClass() const
{
    return property(KDrawHelper::kThemeClassProperty).toString();
}

void KLiteWidgetBase::paintEvent(QPaintEvent* event)
{
    const QString cls = themeClass();
    if (cls.isEmpty())
        return QWidget::paintEvent(event);
    const QColor background =
        KDrawHelper::getColorFromTheme(cls, QLatin1String(KDrawHelper::Prop_Background));
    // A class without a background colour paints nothing, so what lies beneath stays visible.
    if (!background.isValid())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double radius =
        KDrawHelper::getHintFromTheme(cls, QLatin1String(KDrawHelper::Prop_BorderRadius), 0).toDouble();
    painter.fillPath(KDrawHelper::getBoundPath(rect(), radius), background);
}
