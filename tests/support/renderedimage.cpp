/*
 * Paints a widget into an image whose pixels a test can read.
 */
#include "support/renderedimage.h"

#include <QPoint>
#include <QRegion>
#include <QWidget>

namespace testsupport {

QImage renderedImage(QWidget& widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // Without DrawWindowBackground in the flags, pixels that nothing paints keep alpha 0.
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image.convertToFormat(QImage::Format_ARGB32);
}

} // namespace testsupport
