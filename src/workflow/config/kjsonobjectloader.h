#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// Reads one JSON file whose root is a non-empty object. Every failure is
// logged and leaves the loader empty.
class KJsonObjectLoader
{
public:
    bool setup(const QString& path);
    QJsonValue value(const QString& key) const;

private:
    QJsonObject m_root;
};
