#include "titlebar/kuserpanelseperator.h"

#include "vmolite/widgets/kdrawhelper.h"
#include "vmolite/widgets/klitestyle.h"

#include <QPainter>

namespace {

const char kThemeClass[] = "KUserInfoPanelSeparator";
const QColor kDefaultColor(QStringLiteral("#E4E6EBFF"));

} // namespace

KUserPanelSeperator::KUserPanelSeperator(QWidget* parent)
    : QWidget(parent)
{
    setContentsMargins(KLiteStyle::dpiScaledMargins(20, 0, 20, 0));
}

void KUserPanelSeperator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    // contentsRect() leaves out the side margins: at scale 1 a 300 pixel widget fills 260.
    painter.fillRect(contentsRect(), KDrawHelper::getColorFromTheme(
                                         QLatin1String(kThemeClass),
                                         QLatin1String(KDrawHelper::Prop_Background), kDefaultColor));
}
