#pragma once

#include <QHash>
#include <QIcon>
#include <QObject>
#include <QString>

// The application's loader of online icons: an icon address is registered
// under a name, and the icon is asked for by that name. A local file or
// resource loads at once; an http(s) icon is fetched once into the suite's
// icon cache, and the icon handed out before it arrives draws it from the
// cache as soon as it is there (iconLoaded tells when).
class KAppIconLoader : public QObject
{
    Q_OBJECT

public:
    explicit KAppIconLoader(QObject* parent = nullptr);

    // A later registration of the same name replaces the address.
    void addIconUrl(const QString& name, const QString& url);
    QString iconUrl(const QString& name) const;

    // The icon registered under `name`; a null icon for an unknown name.
    // `download`: fetch a remote icon that is not cached yet.
    QIcon getIcon(const QString& name, bool download);

    // Whether an icon of a registered name is still being fetched.
    bool isLoading() const;

Q_SIGNALS:
    void iconLoaded(const QString& name);

private:
    void onOnlineIconLoaded(const QString& url);

    QHash<QString, QString> m_urls;
};
