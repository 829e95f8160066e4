/*
 * Gives dialogs a frameless window whose box and drop shadow are painted by hand. One shadow
 * object supplies the margins, the client rectangle and the shadow drawing, so subclasses that lay
 * out with shadowContentsMargins stay in line with what paintEvent draws.
 */
#include "vmolite/widgets/klitedialog.h"

#include "vmolite/widgets/kdrawhelper.h"
#include "vmolite/widgets/kliteboxshadow.h"
#include "vmolite/widgets/klitestyle.h"

#include <QLayout>
#include <QPainter>

namespace {

constexpr int kShadowBlur = 12;
constexpr int kShadowOffsetY = 2;
constexpr double kRadius = 8;
// Black at alpha 46 of 255, about 18 percent.
const QColor kShadowColor(0, 0, 0, 0x2E);

} // namespace

KLiteDialog::KLiteDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , m_shadow(std::make_unique<KLiteBoxShadow>(this, 0, KLiteStyle::dpiScaled(kShadowOffsetY),
                                                KLiteStyle::dpiScaled(kShadowBlur), kShadowColor, 0))
{
    m_shadow->initFrame(this);
}

// Defined here, where KLiteBoxShadow is included; the header only declares it, and unique_ptr
// needs the full type to delete it.
KLiteDialog::~KLiteDialog() = default;

void KLiteDialog::applyThemeClass(const QString& themeClass)
{
    KDrawHelper::applyThemeClass(this, themeClass);
    update();
}

QString KLiteDialog::themeClass() const
{
    return property(KDrawHelper::kThemeClassProperty).toString();
}

QMargins KLiteDialog::shadowContentsMargins() const
{
    return m_shadow->shadowMargins();
}

QRect KLiteDialog::clientRect() const
{
    return m_shadow->caculateClientRect(rect());
}

void KLiteDialog::updateFrameSize()
{
    // Pending layout changes are applied first, so adjustSize works from current size hints.
    if (layout())
        layout()->activate();
    adjustSize();
}

void KLiteDialog::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The shadow goes first, so the filled box covers its inner part.
    m_shadow->drawShadow(&painter, rect(), KLiteStyle::dpiScaled(kRadius));
    const bool dark = KDrawHelper::isDarkSkin();
    const QString cls = KDrawHelper::findObjectThemeClassName(this);
    const QColor fill = KDrawHelper::getColorFromTheme(cls, QLatin1String(KDrawHelper::Prop_Background),
                                                       dark ? QColor(0x2B, 0x2B, 0x2B) : QColor(Qt::white));
    const QColor border =
        KDrawHelper::getColorFromTheme(cls, QLatin1String(KDrawHelper::Prop_Border),
                                       dark ? QColor(0x44, 0x44, 0x44) : QColor(0xE1, 0xE3, 0xE8));
    // A one-pixel pen is centred on its path. Moving the edges in by half a pixel, for a box 100
    // wide to 0.5 and 99.5, keeps the border inside the box and on whole pixels.
    const QRectF box = QRectF(clientRect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(border, 1));
    painter.setBrush(fill);
    painter.drawPath(KDrawHelper::getBoundPath(box, KLiteStyle::dpiScaled(kRadius)));
}
