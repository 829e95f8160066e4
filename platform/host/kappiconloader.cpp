#include "host/kappiconloader.h"

#include "vmolite/widgets/konlineicon.h"

#include <QFileInfo>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QUrl>

namespace {

bool isRemote(const QString& url)
{
    // A drive path such as "C:/a.png" parses with scheme "c" and so counts as local.
    const QString scheme = QUrl(url).scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

// An icon whose picture is still on its way: it draws the cached file once it
// exists and nothing before, so a widget shows the icon on its next paint.
class PendingIconEngine : public QIconEngine
{
public:
    explicit PendingIconEngine(const QString& url)
        : m_url(url)
    {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        if (loaded())
            m_icon.paint(painter, rect, Qt::AlignCenter, mode, state);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        if (loaded())
            return m_icon.pixmap(size, mode, state);
        QPixmap empty(size);
        // A new pixmap's content is undefined, so it must be cleared before it is handed out.
        empty.fill(Qt::transparent);
        return empty;
    }

    // The copy takes only the address and finds the cached file by itself.
    QIconEngine* clone() const override { return new PendingIconEngine(m_url); }

private:
    bool loaded()
    {
        // Once the icon is non-null the disk is no longer checked; until then each draw tries
        // again.
        if (m_icon.isNull() && QFileInfo::exists(KOnlineIcon::cacheFile(m_url)))
            m_icon = KOnlineIcon::getIcon(m_url);
        return !m_icon.isNull();
    }

    QString m_url;
    QIcon m_icon;
};

} // namespace

KAppIconLoader::KAppIconLoader(QObject* parent)
    : QObject(parent)
{
    if (KOnlineIcon* icons = KOnlineIcon::instance())
        connect(icons, &KOnlineIcon::iconLoaded, this, &KAppIconLoader::onOnlineIconLoaded);
}

void KAppIconLoader::addIconUrl(const QString& name, const QString& url)
{
    m_urls.insert(name, url);
}

QString KAppIconLoader::iconUrl(const QString& name) const
{
    return m_urls.value(name);
}

QIcon KAppIconLoader::getIcon(const QString& name, bool download)
{
    const QString url = m_urls.value(name);
    if (url.isEmpty())
        return QIcon();
    if (!isRemote(url) || QFileInfo::exists(KOnlineIcon::cacheFile(url)))
        return KOnlineIcon::getIcon(url);
    if (!download)
        return QIcon();
    KOnlineIcon::getIcon(url); // starts the fetch
    return QIcon(new PendingIconEngine(url));
}

bool KAppIconLoader::isLoading() const
{
    for (const QString& url : m_urls) {
        if (KOnlineIcon::isFetching(url))
            return true;
    }
    return false;
}

void KAppIconLoader::onOnlineIconLoaded(const QString& url)
{
    // Several names may share one address, and each of them is announced.
    for (auto it = m_urls.cbegin(); it != m_urls.cend(); ++it) {
        if (it.value() == url)
            Q_EMIT iconLoaded(it.key());
    }
}
