/*
 * Shows a small pop-up that points with an arrow at its parent widget and holds either a text or a
 * picture with its loading and failed states. showText and showImage fill one shared label,
 * created on first need, and then call reposition, which sizes the window, places it against the
 * parent and the screen edges, and sets the arrow's start and the mask. calculateGeometry supplies
 * the content box to both the mask and paintEvent, so the two must agree on it. Colours are read
 * from the theme at construction, after each show call and on a skin change.
 */
#include "oppanel/widgets/karrowouterdlg.h"

#include "host/kcoreapplication.h"
#include "qlx/devicepixelratio.h"
#include "vmolite/widgets/kdrawhelper.h"
#include "vmolite/widgets/klitelabel.h"
#include "vmolite/widgets/klitestyle.h"
#include "vmolite/widgets/kmovielabel.h"

#include <QFile>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPointer>
#include <QScreen>

#include <climits>

namespace {

const char kSpyNameProperty[] = "qtspyName";
const char kTitleLabelName[] = "KArrowOuterDlg_TitleLabel";
const char kLabelThemeClass[] = "KLiteLabel";
const char kOwnThemeClass[] = "KArrowOuterDlg";
const char kPalette[] = "CommonThemePalette";
const char kBackgroundColor[] = "qv-color-background-top";
const char kBorderColor[] = "qv-color-line-regular";
const char kShadowColor[] = "qv-box-shadow-large";
const char kLoadingMovie[] = ":/gif/pdf_sign_loading.gif";

// The lengths from here on are unscaled; each is multiplied by the DPI factor where it is used.
constexpr int kVerticalOffset = 30;
constexpr int kWidth = 320;
constexpr int kStateBoxHeight = 190;
constexpr int kArrowWidth = 12;
constexpr int kArrowHeight = 4;
constexpr int kPictureMargin = 7;
constexpr int kLoadingLeftMargin = 31;
constexpr int kMovieSize = 16;
constexpr int kContentTopGap = 10;
constexpr int kContentBottomGap = 15;
constexpr int kOuterRadius = 7;
constexpr int kInnerRadius = 6;

int scaled(int length)
{
    return KLiteStyle::dpiScaled(length);
}

// A point outside every screen falls back to the primary screen; with no screen at all the
// rectangle is empty.
QRect screenAt(const QPoint& point)
{
    QScreen* screen = QGuiApplication::screenAt(point);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect();
}

} // namespace

class KArrowOuterDlg::Private
{
public:
    // Guarded pointers: if the label or the movie is destroyed elsewhere, the next show call that
    // needs it makes a new one.
    QPointer<KLiteLabel> label;
    QPointer<KMovieLabel> loadingMovie;
    // The wrap state at the last layout; updateWordWrap compares with it to see whether a new
    // layout is needed.
    bool wordWrap = false;
    double verticalOffset = 0;
    // Scaled once at construction: the full width of a picture and the upper limit for a text.
    int width = 0;
    // Set by showImage and kept from then on; contentSize takes the label's fixed height while it
    // is set.
    bool imageMode = false;
};

KArrowOuterDlg::KArrowOuterDlg(QWidget* parent)
    : KArrowWidget(parent, Qt::Popup | Qt::FramelessWindowHint)
    , d(std::make_unique<Private>())
{
    // Replaces the pop-up flags given to the base. A Qt::Popup window would grab the mouse, while
    // this one lets input through to the widgets below and takes no focus.
    setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput |
                   Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_TranslucentBackground);
    d->verticalOffset = KLiteStyle::dpiScaled(double(kVerticalOffset));
    d->width = scaled(kWidth);
    setArrowDirection(ArrowTop);
    setContentsMargins(KLiteStyle::dpiScaledMargins(6, 12, 6, 12));
    // The box and arrow are drawn here; the base adds its shadow.
    setFrameDrawn(false);
    // Sets the first colours, as the signal connected below only tells of later changes.
    onSkinChanged(QString());
    if (KCoreApplication* app = KCoreApplication::instance())
        connect(app, &KCoreApplication::notifyAppSkinChange, this, &KArrowOuterDlg::onSkinChanged);
}

KArrowOuterDlg::~KArrowOuterDlg() = default;

KLiteLabel* KArrowOuterDlg::label() const
{
    return d->label;
}

KMovieLabel* KArrowOuterDlg::loadingMovie() const
{
    return d->loadingMovie;
}

bool KArrowOuterDlg::wordWrap() const
{
    return d->wordWrap;
}

bool KArrowOuterDlg::imageMode() const
{
    return d->imageMode;
}

void KArrowOuterDlg::onSkinChanged(const QString& skin)
{
    Q_UNUSED(skin)
    const QString palette = QLatin1String(kPalette);
    setBackgroundColor(
        KDrawHelper::getColorFromTheme(palette, QLatin1String(kBackgroundColor), QColor(), true));
    setBorderColor(KDrawHelper::getColorFromTheme(palette, QLatin1String(kBorderColor), QColor(), true));
    setShadowEffectColor(
        KDrawHelper::getColorFromTheme(palette, QLatin1String(kShadowColor), QColor(), true));
}

// State 0 shows the picture at the path, 1 the failure text, 2 the loading text with the movie.
// State 0 without a file turns into 1; other values leave the label's content alone but still lay
// out the window.
void KArrowOuterDlg::showImage(const QString& path, int imageState)
{
    d->imageMode = true;
    if (imageState == 0 && !QFile::exists(path))
        imageState = 1;
    if (!d->label) {
        d->label = new KLiteLabel(this);
        d->label->ensurePolished();
        d->label->applyThemeClass(QLatin1String(kLabelThemeClass));
        d->label->setAlignment(Qt::AlignCenter);
        d->label->setFixedWidth(d->width);
        setCenterWidget(d->label);
    }
    KLiteLabel* label = d->label;
    // Hidden for every state; state 2 shows it again.
    if (d->loadingMovie)
        d->loadingMovie->hide();
    const QSize stateBox = KLiteStyle::dpiScaledSize(kWidth, kStateBoxHeight);
    const int margin = scaled(kPictureMargin);
    switch (imageState) {
    case 1:
        label->setContentsMargins(margin, margin, margin, margin);
        label->setFixedSize(stateBox);
        label->setText(tr("load failed, please try again later"));
        break;
    case 2: {
        // The wider left margin pushes the centred text to the right and so makes room for the
        // movie beside it.
        label->setContentsMargins(scaled(kLoadingLeftMargin), margin, margin, margin);
        label->setFixedSize(stateBox);
        label->setText(tr("loading..."));
        if (!d->loadingMovie) {
            d->loadingMovie = new KMovieLabel(label, QLatin1String(kLoadingMovie));
            d->loadingMovie->setAlignment(Qt::AlignCenter);
            d->loadingMovie->setFixedSize(KLiteStyle::dpiScaledSize(kMovieSize, kMovieSize));
        }
        const QFontMetrics metrics(label->font());
        // The movie is a child of the label, so these are label coordinates. Unscaled, with a text
        // 60 wide, x is (320 - 60) / 2 - 8 = 122, and the 16 wide movie ends at 138.
        d->loadingMovie->move((label->width() - metrics.horizontalAdvance(label->text())) / 2 - scaled(8),
                              (label->height() - metrics.height()) / 2);
        d->loadingMovie->show();
        break;
    }
    case 0: {
        const double ratio = qlx::devicePixelRatio();
        QPixmap picture(path);
        if (picture.isNull()) {
            // Removed or spoilt after the download: shown as failed.
            showImage(QString(), 1);
            // The inner call has already laid out the window. State 1 never reaches this branch,
            // so the recursion is one level deep.
            return;
        }
        // The box is in device pixels: unscaled at ratio 2 it is (320 - 14) * 2 = 612 wide. Its
        // height is the picture's own, so a picture is shrunk to fit but never enlarged.
        const QSize box(int((d->width - scaled(2 * kPictureMargin)) * ratio), picture.height());
        picture = picture.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        picture.setDevicePixelRatio(ratio);
        label->setContentsMargins(margin, margin, margin, margin);
        label->setPixmap(picture);
        // Back to logical pixels: a 1224 x 800 picture becomes 612 x 400 at ratio 2, shows 200
        // high, and gives a label height of 200 + 14 = 214.
        label->setFixedSize(d->width, int(picture.height() / ratio) + scaled(2 * kPictureMargin));
        break;
    }
    default:
        break;
    }
    reposition();
    onSkinChanged(QString());
}

void KArrowOuterDlg::showText(const QString& text)
{
    if (!d->label) {
        d->label = new KLiteLabel(this);
        // A frame takes its margins from its rectangle when polished: polished
        // now, while it has none, and not later over the margins set here.
        d->label->ensurePolished();
        d->label->setProperty(kSpyNameProperty, QLatin1String(kTitleLabelName));
        d->label->applyThemeClass(QLatin1String(kLabelThemeClass));
        d->label->setContentsMargins(KLiteStyle::dpiScaledMargins(10, 0, 10, 0));
        setCenterWidget(d->label);
        d->label->setMaximumWidth(d->width);
    }
    d->label->setText(text);
    // Must come before updateWordWrap, which tests the window's x position against the screen.
    reposition();
    updateWordWrap();
    onSkinChanged(QString());
}

// Turns wrapping on when the text on one line is wider than the pop-up or would pass a screen edge
// from the window's current position.
void KArrowOuterDlg::updateWordWrap()
{
    if (!d->label)
        return;
    QWidget* parent = parentWidget();
    const QRect screen = screenAt(parent ? parent->mapToGlobal(QPoint(0, 0)) : pos());
    const int textWidth = QFontMetrics(d->label->font()).horizontalAdvance(d->label->text());
    const bool fits = textWidth <= d->width && x() + textWidth <= screen.right() && x() >= screen.left();
    d->label->setWordWrap(!fits);
    // A changed wrap state changes the label's height, so the window is laid out again. If the
    // state is unchanged, the layout made by showText already fits.
    if (d->label->wordWrap() != d->wordWrap) {
        d->wordWrap = d->label->wordWrap();
        reposition();
    }
}

// Needs an existing label; reposition checks for it before calling.
QSize KArrowOuterDlg::contentSize()
{
    if (d->imageMode)
        return QSize(d->width, d->label->height());
    QSize size = d->label->sizeHint();
    if (d->label->wordWrap()) {
        // A wrapping label hints at a narrow balanced width; the pop-up wraps at
        // its own width instead, or at the text's when that is narrower.
        d->label->setWordWrap(false);
        // Measured with wrapping off, so this is the width on one line. At a limit of 320, a text
        // 500 wide wraps at 320 and one 200 wide keeps 200.
        const int natural = d->label->sizeHint().width();
        d->label->setWordWrap(true);
        const int width = qMin(d->width, natural);
        size = QSize(width, d->label->heightForWidth(width));
    }
    return size.boundedTo(QSize(d->width, QWIDGETSIZE_MAX));
}

// Without a label or a parent there is nothing to place, and the window stays as it is.
void KArrowOuterDlg::reposition()
{
    QWidget* parent = parentWidget();
    if (!d->label || !parent)
        return;
    const QSize size = contentSize();
    const int m = scaled(margin());
    // Set before the resize below, which adds the arrow's height.
    setTriangleInfo(scaled(kArrowWidth), scaled(kArrowHeight));
    const QMargins inner = contentsMargins();
    resize(size.width() + inner.left() + inner.right() + 2 * m, size.height() + inner.top() + inner.bottom() +
                                                                    2 * m + triangleHeight() +
                                                                    scaled(kContentBottomGap));
    const QPoint p = parent->mapToGlobal(QPoint(0, 0));
    const int pw = parent->width();
    const QRect screen = screenAt(p);
    // How far the content sticks out on each side of the parent: 320 over a parent 100 wide gives
    // 110. It is negative when the parent is wider.
    const int half = (size.width() - pw) / 2;
    // The vertical rule of the centred case holds at the screen edges too: the
    // arrow stays on the label whichever way the box is pushed.
    const int y = int(p.y() + parent->height() - d->verticalOffset);
    if (p.x() - half < screen.left()) {
        // Unscaled example: parent at x 50, half 110, screen from 0. The box would start at -60
        // and is pushed right, so the arrow moves left by the same 60, from 155 to 95.
        setStartPos((size.width() / 2 - scaled(5)) - (screen.left() + half - p.x()));
        move(screen.left() - scaled(15), y);
    } else if (p.x() - half + size.width() > screen.right()) {
        // Unscaled example: parent at x 1800, half 110, right edge 1919. The bracket is 1919 + 110
        // - 1800 - 320 = -91, so the arrow moves right from 177 to 268 as the box is pushed left.
        setStartPos((scaled(17) + size.width() / 2) - (screen.right() + half - p.x() - size.width()));
        move(screen.right() - size.width() - scaled(40), y);
    } else {
        setStartPos(size.width() / 2);
        // A parent at x 500 with half 110 puts the window at 500 - 110 - 25 = 365.
        move(p.x() - half - scaled(25), y);
    }
    // The window reaches up over the label it points at; only the part from the
    // arrow's tip down is on screen, so the pointer on the label stays on it.
    QPolygonF arrow;
    QRectF content;
    calculateGeometry(arrow, content);
    // paintEvent draws the arrow's tip one arrow height above the content box, so the mask has to
    // start exactly there; a lower start would cut the tip off.
    const int tip = qMax(0, int(content.top()) - triangleHeight());
    setMask(QRegion(0, tip, width(), height() - tip));
}

// Everything is in window coordinates. A direction without a case gives an empty content box,
// which makes paintEvent return at once.
void KArrowOuterDlg::calculateGeometry(QPolygonF& arrow, QRectF& content) const
{
    const double m = scaled(margin());
    const double h = triangleHeight();
    const double w = triangleWidth();
    const double s = startPos();
    const double W = width();
    const double H = height();
    switch (arrowDirection()) {
    case ArrowTop:
        arrow = QPolygonF({QPointF(s, m + h), QPointF(s + w / 2, m), QPointF(s + w, m + h)});
        // The top gap moves the box down by 10 and the height gives up 15, so unscaled the box
        // ends 5 above the bottom margin.
        content =
            QRectF(m, m + h + scaled(kContentTopGap), W - 2 * m, H - 2 * m - h - scaled(kContentBottomGap));
        break;
    case ArrowLeft:
        arrow = QPolygonF({QPointF(m + h, s), QPointF(m, s + w / 2), QPointF(m + h, s + w)});
        content = QRectF(m + h, m, W - 2 * m - h, H - 2 * m);
        break;
    case ArrowBottom:
        arrow = QPolygonF({QPointF(s, H - h - m), QPointF(s + w / 2, H - m), QPointF(s + w, H - h - m)});
        content = QRectF(m, m, W - 2 * m, H - 2 * m - h);
        break;
    default:
        arrow = QPolygonF();
        content = QRectF();
        break;
    }
}

void KArrowOuterDlg::paintEvent(QPaintEvent* event)
{
    QPolygonF arrow;
    QRectF r;
    calculateGeometry(arrow, r);
    // The base class is not called either, so its shadow is missing too.
    if (r.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The border is a filled box in the border colour; the background box drawn over it is one
    // scaled pixel smaller on each side and leaves a rim.
    painter.setBrush(borderColor());
    painter.drawRoundedRect(r, scaled(kOuterRadius), scaled(kOuterRadius));
    const double one = KLiteStyle::dpiScaled(1.0);
    const double radius = KLiteStyle::dpiScaled(
        KDrawHelper::getHintFromTheme(QLatin1String(kOwnThemeClass),
                                      QLatin1String(KDrawHelper::Prop_BorderRadius), kInnerRadius)
            .toDouble());
    painter.setBrush(backgroundColor());
    painter.drawRoundedRect(r.adjusted(one, one, -one, -one), radius, radius);

    // The arrow is built from the content box here, not from the polygon calculateGeometry
    // returned. Its start counts from the box's left side, or from its top for ArrowLeft.
    const double s = startPos();
    const double w = triangleWidth();
    const double h = triangleHeight();
    QPointF a;
    QPointF apex;
    QPointF b;
    switch (arrowDirection()) {
    case ArrowBottom:
        a = QPointF(r.left() + s, r.bottom());
        apex = QPointF(r.left() + s + w / 2, r.bottom() + h);
        b = QPointF(r.left() + s + w, r.bottom());
        break;
    case ArrowLeft:
        a = QPointF(r.left(), r.top() + s);
        apex = QPointF(r.left() - h, r.top() + s + w / 2);
        b = QPointF(r.left(), r.top() + s + w);
        break;
    default:
        a = QPointF(r.left() + s, r.top());
        apex = QPointF(r.left() + s + w / 2, r.top() - h);
        b = QPointF(r.left() + s + w, r.top());
        break;
    }
    painter.drawPolygon(QPolygonF({a, apex, b}));
    if (arrowDirection() == ArrowLeft) {
        // Done after the fill, so the filled arrow still meets the box while its outline starts
        // one line width outside it.
        a.rx() -= one;
        b.rx() -= one;
    }
    // Only the two slanted sides get a line; the side towards the box stays open.
    painter.setPen(QPen(borderColor(), one, Qt::SolidLine, Qt::SquareCap, Qt::RoundJoin));
    painter.drawLine(a, apex);
    painter.drawLine(apex, b);
    // Ended before the base class paints, because a widget can have only one active painter at a
    // time.
    painter.end();
    KArrowWidget::paintEvent(event);
}
