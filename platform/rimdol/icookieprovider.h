#pragma once

#include <QList>
#include <QNetworkCookie>
#include <QUrl>

namespace rimdol {

// The account's cookies for an address.
class ICookieProvider
{
public:
    virtual void cookiesForUrl(QList<QNetworkCookie>& cookies, const QUrl& url) = 0;

protected:
    ~ICookieProvider() = default;
};

} // namespace rimdol
