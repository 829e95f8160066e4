#pragma once

#include <QString>
#include <QVariant>

namespace qlx {
namespace trnc {

// The suite's edition configuration: values by group and key, fixed for an
// installation. Unknown entries read as invalid (false for flags).
QVariant value(const QString& group, const QString& key);
bool boolValue(const QString& group, const QString& key);

} // namespace trnc
} // namespace qlx
