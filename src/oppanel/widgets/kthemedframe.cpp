#include "oppanel/widgets/kthemedframe.h"

#include "vmolite/widgets/kdrawhelper.h"
#include "vmolite/widgets/klitestyle.h"

#include <QPainter>
#include <QPen>

namespace {

const QColor kDefaultBackground(0xFF, 0xFF, 0xFF);
const QColor kDefaultBorder(0x36, 0x42, 0x5A);
constexpr int kDefaultBorderWidth = 1;
constexpr int kDefaultRadius = 8;

} // namespace

KThemedFrame KThemedFrame::fromTheme(const QString& themeClass)
{
    KThemedFrame frame;
    frame.background = KDrawHelper::getColorFromTheme(themeClass, QLatin1String(KDrawHelper::Prop_Background),
                                                      kDefaultBackground);
    frame.border =
        KDrawHelper::getColorFromTheme(themeClass, QLatin1String(KDrawHelper::Prop_Border), kDefaultBorder);
    // Unlike the radius, the width is not scaled to the screen. A value that is not a number
    // becomes 0 and so means no outline.
    frame.borderWidth = KDrawHelper::getHintFromTheme(
                            themeClass, QLatin1String(KDrawHelper::Prop_BorderWidth), kDefaultBorderWidth)
                            .toInt();
    frame.radius =
        KLiteStyle::dpiScaled(KDrawHelper::getHintFromTheme(
                                  themeClass, QLatin1String(KDrawHelper::Prop_BorderRadius), kDefaultRadius)
                                  .toDouble());
    return frame;
}

void KThemedFrame::paint(QPainter* painter, const QRectF& rect) const
{
    // A pen of width 0 would still draw a one-pixel line in Qt, so a missing border needs
    // Qt::NoPen. Pen and brush stay set on the painter afterwards.
    if (borderWidth >= 1)
        painter->setPen(QPen(border, borderWidth));
    else
        painter->setPen(Qt::NoPen);
    painter->setBrush(background);
    painter->drawPath(KDrawHelper::getBoundPath(rect, radius));
}
