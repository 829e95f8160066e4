#include "vmolite/widgets/kliteboxshadow.h"

#include "vmolite/widgets/kdrawhelper.h"

#include <QPainter>
#include <QWidget>

#include <algorithm>

KLiteBoxShadow::KLiteBoxShadow(QWidget* widget, int xOffset, int yOffset, int blurRadius, const QColor& color,
                               int spread)
    : m_widget(widget)
    , m_xOffset(xOffset)
    , m_yOffset(yOffset)
    , m_blurRadius(std::max(0, blurRadius))
    , m_color(color)
    , m_spread(std::max(0, spread))
{}

QMargins KLiteBoxShadow::shadowMargins() const
{
    const int reach = m_blurRadius + m_spread;
    return QMargins(std::max(0, reach - m_xOffset), std::max(0, reach - m_yOffset),
                    std::max(0, reach + m_xOffset), std::max(0, reach + m_yOffset));
}

QSize KLiteBoxShadow::caculateSize(const QSize& content) const
{
    const QMargins margins = shadowMargins();
    return content.grownBy(margins);
}

QRect KLiteBoxShadow::caculateClientRect(const QRect& outer) const
{
    return outer.marginsRemoved(shadowMargins());
}

void KLiteBoxShadow::initFrame(QWidget* widget) const
{
    if (!widget)
        return;
    widget->setAttribute(Qt::WA_TranslucentBackground);
    widget->setContentsMargins(shadowMargins());
}

void KLiteBoxShadow::drawShadow(QPainter* painter, const QRect& outer, double radius) const
{
    if (!painter || m_blurRadius + m_spread <= 0 || m_color.alpha() == 0)
        return;
    const QRectF client = caculateClientRect(outer);
    const QRectF cast = client.translated(m_xOffset, m_yOffset);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    // Rings fading outwards: a plain, cheap approximation of a blur.
    const int steps = m_blurRadius + m_spread;
    for (int i = steps; i > 0; --i) {
        QColor ring = m_color;
        const double weight = 1.0 - double(i) / (steps + 1);
        ring.setAlphaF(m_color.alphaF() * weight * weight / std::max(1, steps / 4));
        painter->setBrush(ring);
        painter->drawPath(KDrawHelper::getBoundPath(cast.adjusted(-i, -i, i, i), radius + i));
    }
    painter->restore();
}
