#pragma once

#include <QMetaType>
#include <QVariantMap>

#include <functional>

namespace rimdol {

// Given to KAccountSdkProxy::login as "callbackTask": called once with the
// login's outcome ("result" is "ok" on success).
using AccountCallbackTask = std::function<bool(const QVariantMap& result)>;

} // namespace rimdol

Q_DECLARE_METATYPE(rimdol::AccountCallbackTask)
