#pragma once

#include <QString>
#include <QUrl>
#include <QVariantMap>

namespace rimdol {

// Fills the signing headers of an HTTP request.
class IRequestSigner
{
public:
    virtual bool sign(QVariantMap& headers, const QString& method, const QUrl& url) = 0;

protected:
    ~IRequestSigner() = default;
};

} // namespace rimdol
