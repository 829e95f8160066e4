#pragma once

#include <QIcon>
#include <QObject>
#include <QString>

// Icons named by an address. A local file or resource path loads at once; an
// http(s) address is fetched once into the suite's icon cache and answers a
// null icon until it is there (iconLoaded tells when).
class KOnlineIcon : public QObject
{
    Q_OBJECT

public:
    static KOnlineIcon* instance();

    static QIcon getIcon(const QString& url, QWidget* widget = nullptr);
    // The cache file an address is kept in.
    static QString cacheFile(const QString& url);
    // Whether the address is being fetched right now.
    static bool isFetching(const QString& url);

Q_SIGNALS:
    void iconLoaded(const QString& url);

private:
    explicit KOnlineIcon(QObject* parent);
    void fetch(const QString& url);

    class Private;
    Private* d; // child objects only; ends with the application
};
