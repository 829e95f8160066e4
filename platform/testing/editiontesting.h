#pragma once

#include <QString>
#include <QVariant>

// Test controls of the suite's edition configuration (qlx::trnc).
namespace platform {
namespace testing {

// An invalid value removes the entry.
void setEditionValue(const QString& group, const QString& key, const QVariant& value);
void clearEditionValues();
QVariant editionValue(const QString& group, const QString& key);

} // namespace testing
} // namespace platform
