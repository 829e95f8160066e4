#include "vmolite/widgets/klitebutton.h"

#include "vmolite/widgets/kdrawhelper.h"
#include "vmolite/widgets/klitestyle.h"

#include <QEvent>
#include <QPainter>

namespace {

constexpr int kHorizontalPadding = 12;
constexpr int kDefaultIconTextSpacing = 4;
constexpr double kDefaultRadius = 4;
// Heights by size type, device-independent.
constexpr int kHeights[] = {32, 24, 28, 36};

const QColor kDefaultText(0x33, 0x33, 0x33);
const QColor kDefaultHover(0, 0, 0, 0x14);
const QColor kDefaultPressed(0, 0, 0, 0x24);

} // namespace

class KLiteButton::Private
{
public:
    KLiteThemeSupports::SizeType sizeType = KLiteThemeSupports::SizeTypeDefault;
    Qt::Alignment textAlignment = Qt::AlignCenter;
    int iconTextSpacing = -1;
    bool hovered = false;
};

KLiteButton::KLiteButton(QWidget* parent, KLiteThemeSupports::SizeType sizeType)
    : QAbstractButton(parent)
    , d(std::make_unique<Private>())
{
    d->sizeType = sizeType;
    setAttribute(Qt::WA_Hover);
}

KLiteButton::~KLiteButton() = default;

KLiteThemeSupports::SizeType KLiteButton::sizeType() const
{
    return d->sizeType;
}

void KLiteButton::applyThemeClass(const QString& themeClass)
{
    KDrawHelper::applyThemeClass(this, themeClass);
    update();
}

QString KLiteButton::themeClass() const
{
    return property(KDrawHelper::kThemeClassProperty).toString();
}

void KLiteButton::setTextAlignment(Qt::Alignment alignment)
{
    d->textAlignment = alignment;
    update();
}

Qt::Alignment KLiteButton::textAlignment() const
{
    return d->textAlignment;
}

void KLiteButton::setIconTextSpacing(int spacing)
{
    d->iconTextSpacing = spacing;
    updateGeometry();
    update();
}

int KLiteButton::iconTextSpacing() const
{
    return d->iconTextSpacing >= 0 ? d->iconTextSpacing : KLiteStyle::dpiScaled(kDefaultIconTextSpacing);
}

QSize KLiteButton::sizeHint() const
{
    const QMargins margins = contentsMargins();
    int width = margins.left() + margins.right();
    const bool hasIcon = !icon().isNull();
    const bool hasText = !text().isEmpty();
    if (hasIcon)
        width += iconSize().width();
    if (hasText)
        width += fontMetrics().horizontalAdvance(text());
    if (hasIcon && hasText)
        width += iconTextSpacing();
    if (hasText)
        width += 2 * KLiteStyle::dpiScaled(kHorizontalPadding);
    const int height =
        qMax(KLiteStyle::dpiScaled(kHeights[qBound(0, static_cast<int>(d->sizeType), 3)]),
             margins.top() + margins.bottom() + qMax(iconSize().height(), fontMetrics().height()));
    return QSize(qMax(width, hasText ? 0 : height), height);
}

QSize KLiteButton::minimumSizeHint() const
{
    return QSize(0, 0);
}

QRect KLiteButton::iconRect() const
{
    const QRect area = contentsRect();
    if (icon().isNull())
        return QRect();
    // A too large icon shrinks whole, keeping its shape (a round avatar stays round).
    QSize size = iconSize();
    if (size.width() > area.width() || size.height() > area.height())
        size = size.scaled(area.size().expandedTo(QSize(0, 0)), Qt::KeepAspectRatio);
    const int textWidth = text().isEmpty() ? 0 : fontMetrics().horizontalAdvance(text()) + iconTextSpacing();
    int x = area.left();
    if (d->textAlignment & Qt::AlignHCenter)
        x = area.left() + qMax(0, (area.width() - size.width() - textWidth) / 2);
    else if (d->textAlignment & Qt::AlignRight)
        x = area.right() + 1 - size.width() - textWidth;
    return QRect(QPoint(x, area.top() + (area.height() - size.height()) / 2), size);
}

QRect KLiteButton::textRect() const
{
    QRect area = contentsRect();
    const QRect iconArea = iconRect();
    if (iconArea.isValid())
        area.setLeft(iconArea.right() + 1 + iconTextSpacing());
    return area;
}

QIcon::Mode KLiteButton::iconMode() const
{
    if (!isEnabled())
        return QIcon::Disabled;
    if (isDown() || isChecked())
        return QIcon::Selected;
    if (d->hovered)
        return QIcon::Active;
    return QIcon::Normal;
}

bool KLiteButton::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::Enter:
        d->hovered = true;
        update();
        break;
    case QEvent::HoverLeave:
    case QEvent::Leave:
        d->hovered = false;
        update();
        break;
    default:
        break;
    }
    return QAbstractButton::event(event);
}

void KLiteButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    drawBackground(&painter);
    if (!icon().isNull())
        drawIcon(&painter, iconRect(), iconMode());
    if (!text().isEmpty())
        drawText(&painter, icon().isNull() ? contentsRect() : textRect());
}

void KLiteButton::drawBackground(QPainter* painter)
{
    const QString cls = themeClass();
    QColor fill = KDrawHelper::getColorFromTheme(cls, QLatin1String(KDrawHelper::Prop_Background));
    if (isDown() || isChecked())
        fill = KDrawHelper::getColorFromTheme(cls, QLatin1String(KDrawHelper::Prop_BackgroundPressed),
                                              fill.isValid() ? fill.darker(115) : kDefaultPressed);
    else if (d->hovered && isEnabled())
        fill = KDrawHelper::getColorFromTheme(cls, QLatin1String(KDrawHelper::Prop_BackgroundHover),
                                              fill.isValid() ? fill.lighter(110) : kDefaultHover);
    const double radius = KLiteStyle::dpiScaled(
        KDrawHelper::getHintFromTheme(cls, QLatin1String(KDrawHelper::Prop_BorderRadius), kDefaultRadius)
            .toDouble());
    const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (fill.isValid())
        painter->fillPath(KDrawHelper::getBoundPath(area, radius), fill);
    const QColor border = KDrawHelper::getColorFromTheme(cls, QLatin1String(KDrawHelper::Prop_Border));
    if (border.isValid()) {
        painter->setPen(border);
        painter->drawPath(KDrawHelper::getBoundPath(area, radius));
    }
}

void KLiteButton::drawIcon(QPainter* painter, const QRect& rect, QIcon::Mode mode)
{
    icon().paint(painter, rect, Qt::AlignCenter, mode, isChecked() ? QIcon::On : QIcon::Off);
}

void KLiteButton::drawText(QPainter* painter, const QRect& rect)
{
    QColor color = KDrawHelper::getColorFromTheme(themeClass(), QLatin1String(KDrawHelper::Prop_TextColor),
                                                  kDefaultText);
    if (!isEnabled())
        color.setAlphaF(color.alphaF() * 0.5);
    painter->setPen(color);
    painter->setFont(font());
    const Qt::Alignment horizontal =
        icon().isNull() ? (d->textAlignment & Qt::AlignHorizontal_Mask) : Qt::AlignLeft;
    painter->drawText(rect, static_cast<int>(horizontal | Qt::AlignVCenter),
                      fontMetrics().elidedText(text(), Qt::ElideRight, rect.width()));
}
