#pragma once

#include "ambrel/norvanerequestinfo.h"
#include "vmolite/logging/probabiltylevel.h"

#include <QMap>
#include <QString>

class IKNorvaneService;

// The suite library's facade of the module's Norvane handler, for the module's
// own panels: each call finds the module through the host's plug-in manager
// (the registered "ambrel" plug-in, else its installation folder; absolute
// folders only), resolves its handler getter and forwards to the handler
// operation of the same name.
namespace Ambrel {

// False when the module or its handler cannot be reached or the handler
// refuses. Otherwise the answer comes through the request's callback on a
// later turn of the receiver's event loop, never inside this call, and only
// while the receiver lives.
bool getNorVaneConfigAsyncV2(const NorVaneRequestInfo& request);

void collectNorvaneShow(const QString& code, const QMap<QString, QString>& params, ProbabiltyLevel level,
                        const QString& altKey);
void collectNorvaneClicked(const QString& code, const QString& buttonName,
                           const QMap<QString, QString>& params, const QString& altKey);

// The module's newer operations service; null when the module or its handler
// cannot be reached, or the service cannot be made.
IKNorvaneService* GetNorvaneService();

} // namespace Ambrel
