#include "vmolite/klitelabel.h"

#include "vmolite/kdrawhelper.h"

#include <QPalette>

KLiteLabel::KLiteLabel(QWidget* parent)
    : QLabel(parent)
{}

KLiteLabel::KLiteLabel(const QString& text, QWidget* parent)
    : QLabel(text, parent)
{}

void KLiteLabel::applyThemeClass(const QString& themeClass)
{
    KDrawHelper::applyThemeClass(this, themeClass);
    const QColor color =
        KDrawHelper::getColorFromTheme(themeClass, QLatin1String(KDrawHelper::Prop_TextColor));
    // If the lookup gives no valid colour, the palette is left alone and the label keeps the text
    // colour it had.
    if (color.isValid()) {
        QPalette colours = palette();
        colours.setColor(QPalette::WindowText, color);
        setPalette(colours);
    }
}

QString KLiteLabel::themeClass() const
{
    return property(KDrawHelper::kThemeClassProperty).toString();
}

void KLiteLabel::setFontPixelSize(int pixels)
{
    QFont changed = font();
    // QFont accepts only pixel sizes above zero, hence the floor of 1.
    changed.setPixelSize(qMax(1, pixels));
    setFont(changed);
}

void KLiteLabel::setUnderline(bool underline)
{
    QFont changed = font();
    changed.setUnderline(underline);
    setFont(changed);
}

bool KLiteLabel::underline() const
{
    return font().underline();
}
