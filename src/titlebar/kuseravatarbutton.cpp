/*
 * Paints the panel's avatar by overriding two drawing steps of KLiteButton: the frame picture goes
 * over the whole button area, then a ring and the account's picture cut to a circle. The public
 * hasFrame, set from outside, decides whether the frame is drawn, which ring colour applies and
 * how large the picture is.
 */
#include "titlebar/kuseravatarbutton.h"

#include "vmolite/widgets/kdrawhelper.h"
#include "vmolite/widgets/klitestyle.h"

#include <QPainter>

namespace {

constexpr int kRingInset = 2;
constexpr double kDefaultRingWidth = 2.0;
const char kRingKey[] = "circle";
const char kFramedRingKey[] = "background";
const QColor kDefaultRing(54, 66, 90, 25);
const QColor kDefaultFramedRing(255, 255, 255, 1);

} // namespace

KUserAvatarButton::KUserAvatarButton(QWidget* parent)
    : KLiteButton(parent, KLiteThemeSupports::SizeTypeMedium)
{}

void KUserAvatarButton::drawBackground(QPainter* painter)
{
    if (painter && hasFrame) {
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->drawImage(rect(), frameImage);
    }
    // Drawn after the frame, so whatever the base class paints lies on top of it.
    KLiteButton::drawBackground(painter);
}

void KUserAvatarButton::drawIcon(QPainter* painter, const QRect& rect, QIcon::Mode)
{
    if (!rect.isValid() || icon().isNull())
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QMargins inset =
        KLiteStyle::dpiScaledMargins(kRingInset, kRingInset, kRingInset, kRingInset) + QMargins(1, 1, 1, 1);
    QRect r = rect.marginsRemoved(inset);
    const QString cls = themeClass();
    const int w = static_cast<int>(KLiteStyle::dpiScaled(
        KDrawHelper::getHintFromTheme(cls, QLatin1String(kRingKey), kDefaultRingWidth).toDouble()));
    const QColor ring =
        hasFrame ? KDrawHelper::getColorFromTheme(cls, QLatin1String(kFramedRingKey), kDefaultFramedRing)
                 : KDrawHelper::getColorFromTheme(cls, QLatin1String(kRingKey), kDefaultRing);
    painter->setPen(QPen(ring, w, Qt::SolidLine, Qt::SquareCap, Qt::RoundJoin));
    painter->setBrush(Qt::NoBrush);
    // Widens the circle by the pen width for the ring. With a frame the picture goes back to the
    // smaller circle; without one it fills the widened circle.
    r.adjust(-w, -w, w, w);
    painter->drawEllipse(r);
    if (hasFrame)
        r.adjust(w, w, -w, -w);
    QBrush picture(icon()
                       .pixmap(r.size(), QIcon::Normal, QIcon::Off)
                       .scaled(r.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    // A texture brush starts at the painter's origin, so it is moved to the circle's corner.
    picture.setTransform(QTransform::fromTranslate(r.left(), r.top()));
    painter->setBrush(picture);
    painter->drawEllipse(r);
    painter->restore();
}
