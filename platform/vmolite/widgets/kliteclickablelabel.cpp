/*
 * Turns left clicks on a label into a signal and can cut or underline the text it draws. The mouse
 * and hover handlers keep the pressed and hovered flags and pass their events on to the base
 * class. Setters and hover changes request a repaint, and paintEvent reads the flags to choose
 * between the base class's drawing and its own.
 */
#include "vmolite/widgets/kliteclickablelabel.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

class KLiteClickableLabel::Private
{
public:
    bool autoElide = false;
    bool underlineMode = false;
    bool hovered = false;
    bool pressed = false;
};

KLiteClickableLabel::KLiteClickableLabel(QWidget* parent)
    : KLiteLabel(parent)
    , d(std::make_unique<Private>())
{
    setCursor(Qt::PointingHandCursor);
}

KLiteClickableLabel::~KLiteClickableLabel() = default;

void KLiteClickableLabel::setAutoElide(bool elide)
{
    d->autoElide = elide;
    // The minimum width depends on this flag, so the layout has to ask for it again; a repaint
    // alone would keep the old limit.
    updateGeometry();
    update();
}

bool KLiteClickableLabel::autoElide() const
{
    return d->autoElide;
}

void KLiteClickableLabel::setUnderlineMode(bool on)
{
    d->underlineMode = on;
    update();
}

bool KLiteClickableLabel::underlineMode() const
{
    return d->underlineMode;
}

QString KLiteClickableLabel::displayedText() const
{
    if (!d->autoElide)
        return text();
    return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
}

QSize KLiteClickableLabel::minimumSizeHint() const
{
    if (!d->autoElide)
        return KLiteLabel::minimumSizeHint();
    // An eliding label may shrink to "...".
    const QMargins margins = contentsMargins();
    return QSize(fontMetrics().horizontalAdvance(QStringLiteral("...")) + margins.left() + margins.right(),
                 KLiteLabel::minimumSizeHint().height());
}

void KLiteClickableLabel::paintEvent(QPaintEvent* event)
{
    // With neither feature in effect the base class paints, which keeps its own elide modes
    // working.
    if (!d->autoElide && !(d->underlineMode && d->hovered))
        return KLiteLabel::paintEvent(event);
    QPainter painter(this);
    QFont drawn = font();
    if (d->underlineMode && d->hovered)
        drawn.setUnderline(true);
    painter.setFont(drawn);
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
    const QString shown = d->autoElide
                              ? QFontMetrics(drawn).elidedText(text(), Qt::ElideRight, contentsRect().width())
                              : text();
    painter.drawText(contentsRect(), static_cast<int>(alignment()), shown);
}

void KLiteClickableLabel::mousePressEvent(QMouseEvent* event)
{
    d->pressed = event->button() == Qt::LeftButton;
    KLiteLabel::mousePressEvent(event);
}

void KLiteClickableLabel::mouseReleaseEvent(QMouseEvent* event)
{
    // Press and release must both be the left button and the release must fall inside the label,
    // so dragging off before letting go cancels the click.
    const bool click = d->pressed && event->button() == Qt::LeftButton && rect().contains(event->pos());
    d->pressed = false;
    KLiteLabel::mouseReleaseEvent(event);
    // Emitted after the flag is cleared and the base class is done, so a slot finds the label back
    // at rest.
    if (click)
        Q_EMIT labelClicked();
}

void KLiteClickableLabel::enterEvent(QEvent* event)
{
    d->hovered = true;
    update();
    KLiteLabel::enterEvent(event);
    Q_EMIT hovered();
}

void KLiteClickableLabel::leaveEvent(QEvent* event)
{
    d->hovered = false;
    update();
    KLiteLabel::leaveEvent(event);
    Q_EMIT leaved();
}
