#pragma once

#include <QHash>
#include <QIcon>
#include <QObject>
#include <QString>

// The host's application manager: icons kept by key, each loaded from an
// address the caller names. There is no downloader here: a key answers a drawn
// placeholder icon once an address was added for it, a null icon before.
class KAppMgr : public QObject
{
    Q_OBJECT

public:
    explicit KAppMgr(QObject* parent = nullptr);

    // Keeps `url` for `key` (a later address replaces it); every call is recorded.
    void addIconUrl(const QString& key, const QString& url);
    // `dark`: the icon for a dark skin (the same placeholder here).
    QIcon getIcon(const QString& key, bool dark) const;
    QString iconUrl(const QString& key) const;

private:
    QHash<QString, QString> m_urls;
};
