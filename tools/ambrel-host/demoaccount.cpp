#include "demoaccount.h"

#include <QDir>
#include <QImage>
#include <QPainter>

namespace {

constexpr int kSide = 64;

} // namespace

namespace demoaccount {

QString avatar(const QString& name, const QColor& color)
{
    const QString path = QDir::temp().filePath(QStringLiteral("ambrel-host-%1.png").arg(name));
    QImage image(kSide, kSide, QImage::Format_ARGB32);
    image.fill(color);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(255, 255, 255, 220));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRectF(22, 12, 20, 20));
    painter.drawEllipse(QRectF(12, 36, 40, 36));
    painter.end();
    image.save(path, "PNG");
    return path;
}

} // namespace demoaccount
