/*
 * Draws a check button's background from one of three SVG pictures. The event handler keeps the
 * hover flag up to date and asks for a repaint, and drawBackground picks the picture from that
 * flag and the checked state. The pictures are loaded once, when the private data is constructed.
 */
#include "oppanel/widgets/payretainbutton.h"

#include <QEvent>
#include <QPainter>
#include <QSvgRenderer>

namespace {

const char kNormalImage[] = ":/icons_svg/other/option_normal.svg";
const char kHoverImage[] = ":/icons_svg/other/option_hover.svg";
const char kCheckedImage[] = ":/icons_svg/other/option_checked.svg";

} // namespace

namespace oppanel {

class PayRetainButton::Private
{
public:
    explicit Private(PayRetainButton* owner)
        : q(owner)
        , normal(QLatin1String(kNormalImage))
        , hover(QLatin1String(kHoverImage))
        , checked(QLatin1String(kCheckedImage))
    {}

    PayRetainButton* q;
    bool hovered = false;
    QSvgRenderer normal;
    QSvgRenderer hover;
    QSvgRenderer checked;
};

PayRetainButton::PayRetainButton(QWidget* parent, KLiteThemeSupports::SizeType sizeType)
    : KLiteCheckButton(parent, sizeType)
    , d(std::make_unique<Private>(this))
{
    // Hover events reach a widget only when it asks for them.
    setAttribute(Qt::WA_Hover);
}

PayRetainButton::~PayRetainButton() = default;

bool PayRetainButton::isHovered() const
{
    return d->hovered;
}

// Stricter than painting needs: one invalid picture makes this false, while drawBackground falls
// back only in the state whose picture is invalid.
bool PayRetainButton::hasImages() const
{
    return d->normal.isValid() && d->hover.isValid() && d->checked.isValid();
}

bool PayRetainButton::event(QEvent* event)
{
    if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave) {
        d->hovered = event->type() == QEvent::HoverEnter;
        update();
    }
    return KLiteCheckButton::event(event);
}

void PayRetainButton::drawBackground(QPainter* painter)
{
    // Keeps the render hints from leaking into whatever is painted next.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    // Checked wins over hover, so a ticked option keeps its background with the mouse over it.
    QSvgRenderer& image = isChecked() ? d->checked : (d->hovered ? d->hover : d->normal);
    if (image.isValid())
        image.render(painter, QRectF(rect()));
    else
        KLiteCheckButton::drawBackground(painter);
    painter->restore();
}

} // namespace oppanel
