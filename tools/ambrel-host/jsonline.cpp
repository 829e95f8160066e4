/*
 * Turns JSON values into one-line text by recursion: arrays and objects are joined from their
 * rendered parts, while scalars and keys go through Qt's own writer, which does the escaping.
 */
#include "jsonline.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

namespace jsonline {

QString quoted(const QString& text)
{
    return render(QJsonValue(text));
}

QString render(const QJsonValue& value)
{
    QStringList items;
    switch (value.type()) {
    case QJsonValue::Array:
        for (const QJsonValue& item : value.toArray())
            items.append(render(item));
        return QLatin1Char('[') + items.join(QLatin1String(", ")) + QLatin1Char(']');
    case QJsonValue::Object: {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            items.append(render(it.key()) + QLatin1String(": ") + render(it.value()));
        return QLatin1Char('{') + items.join(QLatin1String(", ")) + QLatin1Char('}');
    }
    default: {
        // QJsonDocument holds only an array or object at the top, so a scalar is wrapped and the
        // brackets are cut off again: true becomes [true], then true.
        const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
        return QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2));
    }
    }
}

// Takes a list because QJsonObject sorts its keys; a key given twice is printed twice.
QString line(const QList<QPair<QString, QJsonValue>>& fields)
{
    QStringList items;
    for (const auto& field : fields)
        items.append(render(field.first) + QLatin1String(": ") + render(field.second));
    return QLatin1Char('{') + items.join(QLatin1String(", ")) + QLatin1Char('}');
}

} // namespace jsonline
