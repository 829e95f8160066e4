/*
 * Measures, places and paints a one-line message box that can close itself. sizeHint and
 * paintEvent lay out the same row of padding, optional mark, gap and text, so a change to one
 * needs the same change in the other. showCentered sizes the box, moves it and shows it; the show
 * event then starts the timer, whose timeout closes the widget. The interval therefore has to be
 * set before showing to count for that show.
 */
#include "vmolite/widgets/klitetoastwidget.h"

#include "vmolite/widgets/kdrawhelper.h"
#include "vmolite/widgets/klitestyle.h"

#include <QPainter>
#include <QPointer>
#include <QTimer>

namespace {

constexpr int kPadding = 16;
constexpr int kIconSize = 16;
constexpr int kIconSpacing = 8;
constexpr int kHeight = 40;
constexpr double kRadius = 6;

QColor markColor(int iconType)
{
    switch (iconType) {
    case KLiteToastWidget::IconWarning:
        return QColor(0xFF, 0x9A, 0x2E);
    case KLiteToastWidget::IconError:
        return QColor(0xF5, 0x4A, 0x45);
    case KLiteToastWidget::IconSuccess:
        return QColor(0x1D, 0xB9, 0x6B);
    // Info, question and unknown types share this blue.
    default:
        return QColor(0x41, 0x7F, 0xF9);
    }
}

QString markText(int iconType)
{
    switch (iconType) {
    case KLiteToastWidget::IconWarning:
    case KLiteToastWidget::IconError:
        return QStringLiteral("!");
    case KLiteToastWidget::IconQuestion:
        return QStringLiteral("?");
    case KLiteToastWidget::IconSuccess:
        return QStringLiteral("\u2713");
    default:
        return QStringLiteral("i");
    }
}

} // namespace

class KLiteToastWidget::Private
{
public:
    int iconType = IconNone;
    int messageType = MessageNormal;
    QString text;
    int autoHideMs = 0;
    QTimer hideTimer;
};

KLiteToastWidget::KLiteToastWidget(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags | Qt::FramelessWindowHint)
    , d(std::make_unique<Private>())
{
    // Leaves the corners outside the rounded box see-through.
    setAttribute(Qt::WA_TranslucentBackground);
    d->hideTimer.setSingleShot(true);
    connect(&d->hideTimer, &QTimer::timeout, this, &QWidget::close);
}

// Defined here because unique_ptr needs the complete Private to delete it.
KLiteToastWidget::~KLiteToastWidget() = default;

void KLiteToastWidget::setToastType(int iconType, int messageType)
{
    d->iconType = iconType;
    d->messageType = messageType;
    // Only repaints; the width a mark needs is taken up at the next setText or showCentered.
    update();
}

int KLiteToastWidget::iconType() const
{
    return d->iconType;
}

int KLiteToastWidget::messageType() const
{
    return d->messageType;
}

void KLiteToastWidget::setText(const QString& text)
{
    d->text = text;
    updateGeometry();
    adjustSize();
    update();
}

QString KLiteToastWidget::text() const
{
    return d->text;
}

void KLiteToastWidget::setAutoHideInterval(int ms)
{
    d->autoHideMs = qMax(0, ms);
}

int KLiteToastWidget::autoHideInterval() const
{
    return d->autoHideMs;
}

void KLiteToastWidget::showCentered(QWidget* anchor)
{
    adjustSize();
    // Without an anchor or a parent the toast shows at its present position.
    QWidget* on = anchor ? anchor : parentWidget();
    if (on) {
        const QPoint centre = on->mapToGlobal(on->rect().center());
        const QPoint topLeft = centre - QPoint(width() / 2, height() / 2);
        // A window is positioned in global coordinates, a child in its parent's, so for a child
        // the point is mapped back.
        if (isWindow())
            setGeometry(QRect(topLeft, size()));
        else
            move(parentWidget()->mapFromGlobal(topLeft));
    }
    show();
    raise();
}

QSize KLiteToastWidget::sizeHint() const
{
    // At a factor of 1 a 100-pixel text needs 2 * 16 + 100 = 132, or 156 with a mark and its gap.
    int width = 2 * KLiteStyle::dpiScaled(kPadding) + fontMetrics().horizontalAdvance(d->text);
    if (d->iconType != IconNone)
        width += KLiteStyle::dpiScaled(kIconSize) + KLiteStyle::dpiScaled(kIconSpacing);
    return QSize(width, KLiteStyle::dpiScaled(kHeight));
}

void KLiteToastWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Starting a running timer restarts it, so showing again gives the full interval; 0 starts
    // none.
    if (d->autoHideMs > 0)
        d->hideTimer.start(d->autoHideMs);
}

void KLiteToastWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool dark = KDrawHelper::isDarkSkin();
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(dark ? QColor(0x4A, 0x4A, 0x4A) : QColor(0xE1, 0xE3, 0xE8), 1));
    painter.setBrush(dark ? QColor(0x2B, 0x2B, 0x2B) : QColor(Qt::white));
    painter.drawPath(KDrawHelper::getBoundPath(box, KLiteStyle::dpiScaled(kRadius)));

    int x = KLiteStyle::dpiScaled(kPadding);
    if (d->iconType != IconNone) {
        const int size = KLiteStyle::dpiScaled(kIconSize);
        const QRect mark(x, (height() - size) / 2, size, size);
        painter.setPen(Qt::NoPen);
        painter.setBrush(markColor(d->iconType));
        painter.drawEllipse(mark);
        painter.setPen(Qt::white);
        QFont small = font();
        small.setBold(true);
        // 16 * 3 / 4 gives 12; the floor of 1 is there because QFont needs a pixel size above 0.
        small.setPixelSize(qMax(1, size * 3 / 4));
        painter.setFont(small);
        painter.drawText(mark, Qt::AlignCenter, markText(d->iconType));
        x += size + KLiteStyle::dpiScaled(kIconSpacing);
    }
    painter.setFont(font());
    painter.setPen(dark ? QColor(0xE6, 0xE6, 0xE6) : QColor(0x33, 0x33, 0x33));
    // For the 156-pixel toast of sizeHint's example x is 16 + 16 + 8 = 40, which leaves 156 - 40 -
    // 16 = 100, just the text's width.
    painter.drawText(QRect(x, 0, width() - x - KLiteStyle::dpiScaled(kPadding), height()),
                     Qt::AlignLeft | Qt::AlignVCenter, d->text);
}
