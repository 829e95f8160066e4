#include "oppanel/widgets/klitepopuppicwidget.h"

#include "vmolite/widgets/kdrawhelper.h"
#include "vmolite/widgets/kliteshadowborder.h"
#include "vmolite/widgets/klitestyle.h"

#include <QPainter>
#include <QPixmap>

namespace {

constexpr int kWidth = 170;
constexpr int kHeight = 190;
constexpr int kAnimationMs = 200;
constexpr int kAnchorSpacing = 37;
constexpr int kShadowWidth = 10;
constexpr int kShadowStyle = 2;
constexpr int kRadius = 12;
const char kShadowThemeClass[] = "KLitePopupWidget";
const char kShadowColorProperty[] = "popup-arrow-shadow";

} // namespace

KLitePopupPicWidget::KLitePopupPicWidget(QWidget* parent, Qt::WindowFlags flags)
    : KLitePopupWidget(parent, flags)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_DeleteOnClose);
    // Only the rounded picture is drawn; the corners outside it stay see-through.
    setAttribute(Qt::WA_TranslucentBackground);
    resetPopupDirection(PopupBottom);
    setFixedSize(KLiteStyle::dpiScaledSize(kWidth, kHeight));
    setImmutableRelatedWindow(this);
    setPopupAnimationEnabled(true);
    setPopupAnimationDuration(kAnimationMs);
    setAnchorSpacing(KLiteStyle::dpiScaled(kAnchorSpacing));

    m_border = new KLiteShadowBorder(this, this, false, kShadowWidth, QString());
    m_border->setFundamentalStyle(kShadowStyle);
    m_border->setRadius(kRadius);
    m_border->setNeedShadowGrabToHostCorner(true);
    m_border->setCornerShrinkedHost(false);
    m_border->setHostShrinkMargins(KLiteStyle::dpiScaledMargins(0, 0, 1, 1));
    // The last argument is the fallback colour, an invalid QColor, for a theme that has no such
    // entry.
    m_border->setFundamentalShadowColor(KDrawHelper::getColorFromTheme(
        QLatin1String(kShadowThemeClass), QLatin1String(kShadowColorProperty), QColor()));
}

void KLitePopupPicWidget::setPicture(const QString& file)
{
    m_picture = file;
    update();
}

void KLitePopupPicWidget::paintEvent(QPaintEvent*)
{
    // The file is read on every paint, so a picture removed meanwhile shows nothing.
    const QPixmap pixmap(m_picture);
    // An empty path, a missing file and a file Qt cannot decode all end here.
    if (pixmap.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The clip uses the same kRadius as the shadow border; change one alone and picture and border
    // stop matching at the corners.
    painter.setClipPath(KDrawHelper::getBoundPath(QRectF(rect()), kRadius));
    // Proportions are not kept: at scale 1 a 190x190 picture is squeezed to 170x190, while 340x380
    // simply halves.
    painter.drawPixmap(0, 0, pixmap.scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}
