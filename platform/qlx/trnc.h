#pragma once

#include <QString>
#include <QVariant>

namespace qlx {
namespace trnc {

// The suite's edition configuration: values by group and key, fixed for an
// installation. Unknown entries read as invalid (false for flags).
QVariant value(const QString& group, const QString& key);
bool boolValue(const QString& group, const QString& key);
// Whether the edition offers a feature: true unless the group "FeatureSupport"
// turns it off.
bool support(const QString& feature);

} // namespace trnc
} // namespace qlx
