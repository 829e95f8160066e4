#pragma once

#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>

// The JSON lines the host prints, written by hand to keep their keys in the order a reader expects.
namespace jsonline {

// `text` as a JSON string, quotes and escapes included.
QString quoted(const QString& text);
// `value` with ", " and ": " between items, an object's keys in their order.
QString render(const QJsonValue& value);
// An object of `fields` in the order given.
QString line(const QList<QPair<QString, QJsonValue>>& fields);

} // namespace jsonline
