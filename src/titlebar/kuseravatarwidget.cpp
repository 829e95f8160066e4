/*
 * Shows the account's picture or a login prompt and reports whether the cursor rests on it.
 * Changes of login, user data or frame all end in refreshLook(), which reads the account state
 * afresh. Entering or leaving only starts a timer, and each tick looks at the cursor and chooses
 * the signal. init() makes the timer and account connections, so without it nothing is reported or
 * refreshed by itself.
 */
#include "titlebar/kuseravatarwidget.h"

#include "titlebar/kuserpanelutils.h"

#include "host/kcoreapplication.h"
#include "rimdol/kaccountsdkproxy.h"
#include "vmolite/widgets/kdrawhelper.h"
#include "vmolite/widgets/klitestyle.h"

#include <QCursor>
#include <QEvent>
#include <QPainter>
#include <QTimer>

namespace {

constexpr int kHoverIntervalMs = 500;
constexpr int kIconSide = 28;
constexpr int kRingInset = 2;
constexpr double kDefaultRingWidth = 1;
const char kAvatarNameSuffix[] = "_avatar";
const char kLoginIcon[] = "plugin_title_unlogin";
const char kRingKey[] = "circle";
const char kFramedRingKey[] = "background";
const QColor kDefaultRing(54, 66, 90, 25);
const QColor kDefaultFramedRing(255, 255, 255, 1);

} // namespace

class KUserAvatarWidget::Private
{
public:
    // Keeps the last real picture even after the frame is switched off; hasFrame alone decides
    // whether it is drawn.
    QImage frameImage;
    bool hasFrame = false;
    QTimer hoverTimer;
};

KUserAvatarWidget::KUserAvatarWidget(QWidget* parent)
    : KLiteButton(parent, KLiteThemeSupports::SizeTypeMedium)
    , d(std::make_unique<Private>())
{
    d->hoverTimer.setInterval(kHoverIntervalMs);
}

KUserAvatarWidget::~KUserAvatarWidget() = default;

void KUserAvatarWidget::init(const QString& functionId)
{
    KCoreApplication* app = KCoreApplication::instance();
    if (rimdol::KAccountSdkProxy* sdk = app ? app->getAccountSDK() : nullptr) {
        const QString name = functionId + QLatin1String(kAvatarNameSuffix);
        sdk->connectToLoginInfoChanged(name, this, SLOT(onLoginStatusChanged()));
        sdk->connectToUserInfoChanged(name, this, SLOT(onUserInfoChanged()));
    }
    connect(&d->hoverTimer, &QTimer::timeout, this, &KUserAvatarWidget::onDelayHoverTimeout);
    setCursor(Qt::PointingHandCursor);
    setIconSize(KLiteStyle::dpiScaledSize(kIconSide, kIconSide));
    refreshLook();
}

void KUserAvatarWidget::setFrameImage(const QImage& image)
{
    // A null image only clears the flag, and refreshLook() then brings back the margins used
    // without a frame.
    d->hasFrame = !image.isNull();
    if (d->hasFrame) {
        setFixedHeight(static_cast<int>(KLiteStyle::dpiScaled(double(kIconSide))));
        d->frameImage = image;
        setIconSize(KLiteStyle::dpiScaledSize(kIconSide, kIconSide));
    }
    refreshLook();
}

bool KUserAvatarWidget::hasFrame() const
{
    return d->hasFrame;
}

void KUserAvatarWidget::onLoginStatusChanged()
{
    refreshLook();
}

void KUserAvatarWidget::onUserInfoChanged()
{
    refreshLook();
}

void KUserAvatarWidget::onDelayHoverTimeout()
{
    // Ticks go on after a logout but send nothing, so neither signal reaches the strip while
    // signed out.
    if (!KUserPanelUtils::isLogined())
        return;
    // A cursor above the avatar of an inactive window counts as away.
    const bool resting = rect().contains(mapFromGlobal(QCursor::pos())) && window()->isActiveWindow();
    if (resting)
        Q_EMIT hovered();
    else
        Q_EMIT leaved();
}

bool KUserAvatarWidget::event(QEvent* e)
{
    // Both events restart the count. If the cursor enters and leaves 200 ms later, the first tick
    // comes 500 ms after leaving and reports leaved(). The timer repeats, so the signal is sent
    // again at each tick.
    if (e->type() == QEvent::Enter || e->type() == QEvent::Leave)
        d->hoverTimer.start(kHoverIntervalMs);
    return KLiteButton::event(e);
}

void KUserAvatarWidget::refreshLook()
{
    if (KUserPanelUtils::isLogined()) {
        setText(QString());
        setIcon(KDrawHelper::loadFullPathIcon(KUserPanelUtils::userInfo().avatarFile));
        // A frame fills the whole button, so the margins above and below are given up for it.
        setContentsMargins(d->hasFrame ? QMargins() : KLiteStyle::dpiScaledMargins(0, 4, 0, 4));
    } else {
        setText(tr("Please Login"));
        setIcon(KDrawHelper::loadIcon(QLatin1String(kLoginIcon)));
        setContentsMargins(KLiteStyle::dpiScaledMargins(4, 4, 4, 4));
    }
    adjustSize();
    update();
}

void KUserAvatarWidget::drawBackground(QPainter* painter)
{
    if (d->hasFrame && painter && KUserPanelUtils::isLogined()) {
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->drawImage(rect(), d->frameImage);
    }
    KLiteButton::drawBackground(painter);
}

void KUserAvatarWidget::drawIcon(QPainter* painter, const QRect& rect, QIcon::Mode mode)
{
    // The login icon is drawn as an ordinary button icon, without circle or ring.
    if (!KUserPanelUtils::isLogined()) {
        KLiteButton::drawIcon(painter, rect, mode);
        return;
    }
    if (!rect.isValid() || icon().isNull())
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QMargins inset = KLiteStyle::dpiScaledMargins(kRingInset, kRingInset, kRingInset, kRingInset);
    // The frame needs room around the picture, so the inset is taken twice: at scale 1, a 28 pixel
    // square leaves 24 without a frame and 20 with one.
    const QRect r =
        d->hasFrame ? rect.marginsRemoved(inset).marginsRemoved(inset) : rect.marginsRemoved(inset);
    const QString cls = themeClass();
    const int w = static_cast<int>(KLiteStyle::dpiScaled(
        KDrawHelper::getHintFromTheme(cls, QLatin1String(kRingKey), kDefaultRingWidth).toDouble()));
    const QColor ring =
        d->hasFrame ? KDrawHelper::getColorFromTheme(cls, QLatin1String(kFramedRingKey), kDefaultFramedRing)
                    : KDrawHelper::getColorFromTheme(cls, QLatin1String(kRingKey), kDefaultRing);
    painter->setPen(QPen(ring, w, Qt::SolidLine, Qt::SquareCap, Qt::RoundJoin));
    painter->setBrush(Qt::NoBrush);
    // Grown by the pen width so that the ring surrounds the picture instead of being covered by
    // it.
    painter->drawEllipse(r.adjusted(-w, -w, w, w));
    QBrush picture(icon()
                       .pixmap(r.size(), QIcon::Normal, QIcon::Off)
                       .scaled(r.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    // Moves the texture from the painter's origin to the circle; otherwise the picture would be
    // cut at the wrong place.
    picture.setTransform(QTransform::fromTranslate(r.left(), r.top()));
    painter->setBrush(picture);
    painter->drawEllipse(r);
    painter->restore();
}
