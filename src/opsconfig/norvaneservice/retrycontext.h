#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

namespace norvaneservice {

// What the update engine is asked for.
struct UpdateRequest
{
    QStringList codes;
    QString source; // carried along, not sent
    QMap<QString, QString> filters;
    QMap<QString, QString> extraParams;
};

// The state of one asynchronous request, copied into every retry.
struct RetryContext
{
    int retryCount = 0;
    QStringList codes;
    QString source;
    QMap<QString, QString> filters;
    QMap<QString, QString> extraParams;

    UpdateRequest request() const { return {codes, source, filters, extraParams}; }
};

} // namespace norvaneservice
