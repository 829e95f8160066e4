/*
 * Composes a window and its pop-ups into one opaque picture, working in the window's own
 * coordinates, and writes pictures out as PNG files.
 */
#include "hostshot.h"

#include <QPainter>
#include <QPixmap>
#include <QTextStream>
#include <QWidget>

namespace hostshot {

QImage view(QWidget* window, const QList<QWidget*>& over)
{
    const QPixmap shown = window->grab();
    const QPoint origin = window->mapToGlobal(QPoint());
    QRect area = window->rect();
    for (const QWidget* popup : over)
        area |= QRect(popup->mapToGlobal(QPoint()) - origin, popup->size());
    const qreal ratio = shown.devicePixelRatio();
    // The size is in device pixels: an area 100 wide at ratio 2 needs 200.
    QImage image(area.size() * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(window->palette().color(QPalette::Window));
    QPainter painter(&image);
    // With a pop-up reaching 10 past the left edge, the area starts at -10, and this shifts all
    // drawing right by 10 into the image.
    painter.translate(-area.topLeft());
    painter.drawPixmap(QPoint(), shown);
    for (QWidget* popup : over)
        painter.drawPixmap(popup->mapToGlobal(QPoint()) - origin, popup->grab());
    return image;
}

bool save(const QImage& image, const QString& file, QTextStream& err)
{
    if (image.save(file, "PNG"))
        return true;
    err << "cannot write " << file << Qt::endl;
    return false;
}

} // namespace hostshot
