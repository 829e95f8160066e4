#include "testing/editiontesting.h"

#include "tuning/knob.h"

#include <QHash>

namespace platform {
namespace testing {

namespace {

tuning::Knob<QHash<QString, QVariant>>& table()
{
    static tuning::Knob<QHash<QString, QVariant>> values;
    return values;
}

// Group "ui" with key "theme" becomes "ui/theme". Storing, removing and reading must all build the
// name here, or they would miss each other's entries.
QString entryName(const QString& group, const QString& key)
{
    return group + QLatin1Char('/') + key;
}

} // namespace

void setEditionValue(const QString& group, const QString& key, const QVariant& value)
{
    table().update([&](QHash<QString, QVariant>& values) {
        if (value.isValid())
            values.insert(entryName(group, key), value);
        else
            values.remove(entryName(group, key));
    });
}

void clearEditionValues()
{
    table().reset();
}

QVariant editionValue(const QString& group, const QString& key)
{
    QVariant value;
    table().update([&](QHash<QString, QVariant>& values) { value = values.value(entryName(group, key)); });
    return value;
}

} // namespace testing
} // namespace platform
