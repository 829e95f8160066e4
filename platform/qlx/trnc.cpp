#include "qlx/trnc.h"

#include "testing/editiontesting.h"

namespace qlx {
namespace trnc {

QVariant value(const QString& group, const QString& key)
{
    // The stand-in edition is the standard one: nothing is configured unless a test sets it.
    return platform::testing::editionValue(group, key);
}

bool boolValue(const QString& group, const QString& key)
{
    return value(group, key).toBool();
}

bool support(const QString& feature)
{
    const QVariant configured = value(QStringLiteral("FeatureSupport"), feature);
    return !configured.isValid() || configured.toBool();
}

} // namespace trnc
} // namespace qlx
