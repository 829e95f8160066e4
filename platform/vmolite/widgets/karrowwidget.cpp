#include "vmolite/widgets/karrowwidget.h"

#include "vmolite/widgets/kdrawhelper.h"

#include <QPainter>
#include <QPainterPath>
#include <QWindow>

namespace {

constexpr double kRadius = 6;
// Room around the box for its shadow.
constexpr int kDefaultMargin = 20;
// How far out the shadow fades.
constexpr int kShadowSpread = 8;

} // namespace

class KArrowWidget::Private
{
public:
    int triangleWidth = 12;
    int triangleHeight = 6;
    int startPos = 16;
    int direction = ArrowTop;
    int margin = kDefaultMargin;
    bool frameDrawn = true;
    QPointer<QWidget> center;
    QColor background = Qt::white;
    QColor border = QColor(0xD9, 0xD9, 0xD9);
    QColor shadow = QColor(0, 0, 0, 0x21);
};

KArrowWidget::KArrowWidget(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
    , d(std::make_unique<Private>())
{
    setAttribute(Qt::WA_TranslucentBackground);
}

KArrowWidget::~KArrowWidget() = default;

void KArrowWidget::setTriangleInfo(int width, int height)
{
    d->triangleWidth = qMax(0, width);
    d->triangleHeight = qMax(0, height);
    layoutCenterWidget();
    update();
}

int KArrowWidget::triangleWidth() const
{
    return d->triangleWidth;
}

int KArrowWidget::triangleHeight() const
{
    return d->triangleHeight;
}

void KArrowWidget::setStartPos(int pos)
{
    d->startPos = pos;
    update();
}

int KArrowWidget::startPos() const
{
    return d->startPos;
}

void KArrowWidget::setArrowDirection(int direction)
{
    d->direction = qBound(int(ArrowTop), direction, int(ArrowBottom));
    layoutCenterWidget();
    update();
}

int KArrowWidget::arrowDirection() const
{
    return d->direction;
}

void KArrowWidget::setMargin(int margin)
{
    d->margin = qMax(0, margin);
    layoutCenterWidget();
    update();
}

int KArrowWidget::margin() const
{
    return d->margin;
}

void KArrowWidget::setCenterWidget(QWidget* widget)
{
    d->center = widget;
    if (widget && widget->parentWidget() != this)
        widget->setParent(this);
    layoutCenterWidget();
}

QWidget* KArrowWidget::centerWidget() const
{
    return d->center;
}

void KArrowWidget::setBackgroundColor(const QColor& color)
{
    if (color.isValid())
        d->background = color;
    update();
}

QColor KArrowWidget::backgroundColor() const
{
    return d->background;
}

void KArrowWidget::setBorderColor(const QColor& color)
{
    if (color.isValid())
        d->border = color;
    update();
}

QColor KArrowWidget::borderColor() const
{
    return d->border;
}

void KArrowWidget::setShadowEffectColor(const QColor& color)
{
    if (color.isValid())
        d->shadow = color;
    update();
}

QColor KArrowWidget::shadowEffectColor() const
{
    return d->shadow;
}

void KArrowWidget::setFrameDrawn(bool drawn)
{
    d->frameDrawn = drawn;
    update();
}

void KArrowWidget::setVisible(bool visible)
{
    QWidget::setVisible(visible);
    QWindow* window = windowHandle();
    if (!visible || !isWindow() || !window || !(windowFlags() & Qt::WindowTransparentForInput))
        return;
    // The X11 platform loses a tool-tip window's empty input region when it maps
    // it; without it the pop-up takes the pointer from what it points at.
    const Qt::WindowFlags flags = window->flags();
    window->setFlags(flags & ~Qt::WindowTransparentForInput);
    window->setFlags(flags);
}

void KArrowWidget::calculateGeometry(QPolygonF& arrow, QRectF& content) const
{
    const double m = d->margin;
    const double h = d->triangleHeight;
    const double w = d->triangleWidth;
    const double s = d->startPos;
    QRectF box = QRectF(rect()).adjusted(m, m, -m, -m);
    switch (d->direction) {
    case ArrowBottom:
        box.setBottom(box.bottom() - h);
        arrow = QPolygonF({QPointF(box.left() + s, box.bottom()),
                           QPointF(box.left() + s + w / 2, box.bottom() + h),
                           QPointF(box.left() + s + w, box.bottom())});
        break;
    case ArrowLeft:
        box.setLeft(box.left() + h);
        arrow = QPolygonF({QPointF(box.left(), box.top() + s), QPointF(box.left() - h, box.top() + s + w / 2),
                           QPointF(box.left(), box.top() + s + w)});
        break;
    case ArrowRight:
        box.setRight(box.right() - h);
        arrow =
            QPolygonF({QPointF(box.right(), box.top() + s), QPointF(box.right() + h, box.top() + s + w / 2),
                       QPointF(box.right(), box.top() + s + w)});
        break;
    case ArrowTop:
    default:
        box.setTop(box.top() + h);
        arrow = QPolygonF({QPointF(box.left() + s, box.top()), QPointF(box.left() + s + w / 2, box.top() - h),
                           QPointF(box.left() + s + w, box.top())});
        break;
    }
    content = box;
}

void KArrowWidget::paintEvent(QPaintEvent*)
{
    QPolygonF arrow;
    QRectF content;
    calculateGeometry(arrow, content);
    if (content.isEmpty())
        return;
    QPainterPath outline = KDrawHelper::getBoundPath(content, kRadius);
    QPainterPath tip;
    tip.addPolygon(arrow);
    tip.closeSubpath();
    outline = outline.united(tip);

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The shadow fades out from the box's edge on the three sides away from the
    // arrow, and never covers the box or the arrow.
    QRectF shaded(rect());
    switch (d->direction) {
    case ArrowLeft:
        shaded.setLeft(content.left());
        break;
    case ArrowRight:
        shaded.setRight(content.right());
        break;
    case ArrowBottom:
        shaded.setBottom(content.bottom());
        break;
    default:
        shaded.setTop(content.top());
        break;
    }
    QPainterPath outside;
    outside.addRect(shaded);
    painter.setClipPath(outside.subtracted(outline));
    painter.setBrush(Qt::NoBrush);
    const int spread = qMin(d->margin, kShadowSpread);
    for (int i = 1; i <= spread; ++i) {
        QColor ring = d->shadow;
        ring.setAlphaF(d->shadow.alphaF() * (1.0 - double(i) / (spread + 1)));
        painter.setPen(QPen(ring, 1));
        painter.drawPath(KDrawHelper::getBoundPath(content.adjusted(-i, -i, i, i), kRadius + i));
    }
    if (!d->frameDrawn)
        return;
    painter.setClipping(false);
    painter.setPen(QPen(d->border, 1));
    painter.setBrush(d->background);
    painter.drawPath(outline);
}

void KArrowWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutCenterWidget();
}

void KArrowWidget::layoutCenterWidget()
{
    if (!d->center)
        return;
    QPolygonF arrow;
    QRectF content;
    calculateGeometry(arrow, content);
    d->center->setGeometry(content.toRect().marginsRemoved(contentsMargins()));
}
