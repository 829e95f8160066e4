/*
 * Keeps test-set configuration values in one hash behind a mutex. Reading a name with no entry
 * gives an invalid QVariant, the same value that setEditionValue takes as a request to remove.
 */
#include "testing/editiontesting.h"

#include <QHash>
#include <QMutex>

namespace platform {
namespace testing {

namespace {

struct EditionTable
{
    QMutex mutex;
    QHash<QString, QVariant> values;
};

EditionTable& table()
{
    static EditionTable instance;
    return instance;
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
    QMutexLocker lock(&table().mutex);
    if (value.isValid())
        table().values.insert(entryName(group, key), value);
    else
        table().values.remove(entryName(group, key));
}

void clearEditionValues()
{
    QMutexLocker lock(&table().mutex);
    table().values.clear();
}

QVariant editionValue(const QString& group, const QString& key)
{
    QMutexLocker lock(&table().mutex);
    return table().values.value(entryName(group, key));
}

} // namespace testing
} // namespace platform
