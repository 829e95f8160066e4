/*
 * Remembers an address for each key and reports it to the test records; the address is never
 * loaded, its presence alone decides between the drawn placeholder and a null icon.
 */
#include "host/kappmgr.h"

#include "testing/hosttesting.h"

#include <QPainter>
#include <QPixmap>

namespace {

constexpr int kPlaceholderSize = 20;

} // namespace

KAppMgr::KAppMgr(QObject* parent)
    : QObject(parent)
{}

void KAppMgr::addIconUrl(const QString& key, const QString& url)
{
    m_urls.insert(key, url);
    platform::testing::recordIconUrl(key, url);
}

QIcon KAppMgr::getIcon(const QString& key, bool /*dark*/) const
{
    if (!m_urls.contains(key))
        return QIcon();
    QPixmap pixmap(kPlaceholderSize, kPlaceholderSize);
    // Without this the corners outside the rounded rectangle would keep undefined pixels.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x41, 0x7F, 0xF9));
    painter.drawRoundedRect(pixmap.rect(), 4, 4);
    return QIcon(pixmap);
}

QString KAppMgr::iconUrl(const QString& key) const
{
    return m_urls.value(key);
}
