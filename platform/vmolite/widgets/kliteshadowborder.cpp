/*
 * Paints a soft shadow and a thin border that track another widget. An event filter on the host
 * leads its moves, resizes and shows to followHost, which sets this widget's geometry and raises
 * it. paintEvent works from that geometry, so both must agree on which of two layouts is in use:
 * laid over a parent host, or drawn around a sibling.
 */
#include "vmolite/widgets/kliteshadowborder.h"

#include "vmolite/widgets/kdrawhelper.h"

#include <QEvent>
#include <QPainter>

namespace {

const QColor kBorderColor(0, 0, 0, 0x1F);

} // namespace

KLiteShadowBorder::KLiteShadowBorder(QWidget* host, QWidget* parent, bool topLevel, int borderWidth,
                                     const QString& name)
    : QWidget(parent)
    , m_host(host)
    , m_topLevel(topLevel)
    , m_borderWidth(qMax(0, borderWidth))
{
    if (!name.isEmpty())
        setObjectName(name);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    if (m_host)
        m_host->installEventFilter(this);
    followHost();
    show();
}

void KLiteShadowBorder::setRadius(int radius)
{
    m_radius = qMax(0, radius);
    update();
}

void KLiteShadowBorder::setFundamentalStyle(int style)
{
    m_style = style;
    update();
}

void KLiteShadowBorder::setFundamentalShadowColor(const QColor& color)
{
    // An invalid colour keeps the last valid one.
    if (color.isValid())
        m_shadowColor = color;
    update();
}

void KLiteShadowBorder::setNeedShadowGrabToHostCorner(bool grab)
{
    m_grabToHostCorner = grab;
    update();
}

void KLiteShadowBorder::setCornerShrinkedHost(bool shrink)
{
    m_cornerShrinkedHost = shrink;
    update();
}

void KLiteShadowBorder::setHostShrinkMargins(const QMargins& margins)
{
    m_hostShrinkMargins = margins;
    followHost();
}

bool KLiteShadowBorder::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_host &&
        (event->type() == QEvent::Resize || event->type() == QEvent::Move || event->type() == QEvent::Show))
        followHost();
    return QWidget::eventFilter(watched, event);
}

void KLiteShadowBorder::followHost()
{
    if (!m_host)
        return;
    // A parent host is covered in its own coordinates; a sibling's geometry is in the shared
    // parent's, grown by the border width on each side.
    if (m_host == parentWidget())
        setGeometry(m_host->rect());
    else
        setGeometry(
            m_host->geometry().adjusted(-m_borderWidth, -m_borderWidth, m_borderWidth, m_borderWidth));
    raise();
}

void KLiteShadowBorder::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Over the host, the shadow's room lies inside the host's own edge.
    const bool inside = m_host && m_host == parentWidget();
    QRectF edge = QRectF(rect()).adjusted(m_borderWidth, m_borderWidth, -m_borderWidth, -m_borderWidth);
    // The half-pixel inset centres the 1-pixel pen on the pixels, so straight edges stay sharp.
    if (inside)
        edge = QRectF(rect()).marginsRemoved(QMarginsF(m_hostShrinkMargins)).adjusted(0.5, 0.5, -0.5, -0.5);
    if (!inside) {
        painter.setPen(Qt::NoPen);
        // Outermost ring first. With a width of 4 the alpha factor goes from (1 - 4/5) / 3, about
        // 0.07, to (1 - 1/5) / 3, about 0.27; the filled shapes overlap, so the shadow darkens
        // towards the host.
        for (int i = m_borderWidth; i > 0; --i) {
            QColor ring = m_shadowColor;
            ring.setAlphaF(m_shadowColor.alphaF() * (1.0 - double(i) / (m_borderWidth + 1)) / 3);
            painter.setBrush(ring);
            painter.drawPath(KDrawHelper::getBoundPath(edge.adjusted(-i, -i, i, i), m_radius + i));
        }
    }
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(kBorderColor, 1));
    painter.drawPath(KDrawHelper::getBoundPath(edge, m_radius));
}
