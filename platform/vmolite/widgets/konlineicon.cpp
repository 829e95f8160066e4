/*
 * Resolves an address to an icon from a local file, the disk cache or the network. getIcon does
 * not wait: for an http(s) address without a cache file it calls fetch and returns a null icon.
 * The reply is checked, written to the path cacheFile gives and announced by iconLoaded, after
 * which asking again finds the file. A cached file is used as it is, with no new request.
 */
#include "vmolite/widgets/konlineicon.h"

#include "qlx/dirs.h"
#include "vmolite/widgets/kdrawhelper.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QSaveFile>
#include <QSet>
#include <QUrl>

namespace {

const char kCacheFolder[] = "cache/onlineicon";
// An icon is small; anything larger is not an icon.
constexpr qint64 kMaxIconBytes = 2 * 1024 * 1024;

bool isRemote(const QUrl& url)
{
    return url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
}

} // namespace

class KOnlineIcon::Private
{
public:
    QNetworkAccessManager* network = nullptr;
    QSet<QString> pending;
};

KOnlineIcon::KOnlineIcon(QObject* parent)
    : QObject(parent)
    , d(new Private)
{
    d->network = new QNetworkAccessManager(this);
    connect(this, &QObject::destroyed, [data = d] { delete data; });
}

KOnlineIcon* KOnlineIcon::instance()
{
    static QPointer<KOnlineIcon> icons;
    // The QPointer becomes null when the application deletes its child, and without an application
    // none is made, so callers check for null.
    if (!icons && QCoreApplication::instance())
        icons = new KOnlineIcon(QCoreApplication::instance());
    return icons;
}

QString KOnlineIcon::cacheFile(const QString& url)
{
    // The whole address is hashed, so a different query gets its own file. The suffix comes from
    // the path alone: logo.SVG gives svg, icon.action gives png.
    const QByteArray hash = QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Md5).toHex();
    QString suffix = QFileInfo(QUrl(url).path()).suffix().toLower();
    if (suffix.isEmpty() || suffix.size() > 4)
        suffix = QStringLiteral("png");
    return QDir(qlx::dirs::officeHome()).filePath(QLatin1String(kCacheFolder)) + QLatin1Char('/') +
           QString::fromLatin1(hash) + QLatin1Char('.') + suffix;
}

bool KOnlineIcon::isFetching(const QString& url)
{
    KOnlineIcon* icons = instance();
    return icons && icons->d->pending.contains(url);
}

QIcon KOnlineIcon::getIcon(const QString& url, QWidget* widget)
{
    if (url.isEmpty())
        return QIcon();
    const QUrl address(url);
    if (!isRemote(address)) {
        const QString local = address.isLocalFile() ? address.toLocalFile() : url;
        if (QFileInfo::exists(local))
            return KDrawHelper::loadFullPathIcon(local);
        return KDrawHelper::loadIcon(url, widget);
    }
    const QString cached = cacheFile(url);
    if (QFileInfo::exists(cached))
        return KDrawHelper::loadFullPathIcon(cached);
    if (KOnlineIcon* icons = instance())
        icons->fetch(url);
    return QIcon();
}

void KOnlineIcon::fetch(const QString& url)
{
    if (d->pending.contains(url))
        return;
    d->pending.insert(url);
    QNetworkReply* reply = d->network->get(QNetworkRequest(QUrl(url)));
    connect(reply, &QNetworkReply::finished, this, [this, reply, url] {
        reply->deleteLater();
        // Removed before the checks, so a failed address can be fetched again; failures emit no
        // signal.
        d->pending.remove(url);
        // One byte above the limit is enough to tell that a body is too large.
        const QByteArray body = reply->read(kMaxIconBytes + 1);
        if (reply->error() != QNetworkReply::NoError || body.isEmpty() || body.size() > kMaxIconBytes)
            return;
        QPixmap check;
        // Data that does not decode must not reach the cache, where getIcon would go on using it.
        if (!check.loadFromData(body))
            return;
        const QString file = cacheFile(url);
        QDir().mkpath(QFileInfo(file).absolutePath());
        // QSaveFile puts the file in place only at commit, so getIcon does not find a half-written
        // one.
        QSaveFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(body) != body.size() || !out.commit())
            return;
        Q_EMIT iconLoaded(url);
    });
}
