#pragma once

#include <QStringList>

class QObject;

namespace norvaneservice {

class Configuration;

// The channel code of the pre-request, as the service spells it.
extern const char kPreRequestCode[];

// The configuration of `parent` (a service) for `codes`: the pre-request's
// when `codes` holds "preqeust", else the one of channel codes. Each is made
// on its first use as a child of `parent`, with its database listening to the
// parent's change centre; later calls for the same parent answer the same
// object. Null without a parent.
Configuration* CreateConfiguration(QObject* parent, const QStringList& codes);

} // namespace norvaneservice
