/*
 * Turns a sku change into dirty marks on one user's stored rows, by the same marker as a privilege
 * change but with its own listen word.
 */
#include "opsconfig/norvaneservice/db/opdatadirtybyskuchangeupdater.h"

#include "opsconfig/norvaneservice/db/listenworddirtymarker.h"

#include "core/qualifiedname.h"

OpDataDirtyBySkuChangeUpdater::OpDataDirtyBySkuChangeUpdater() = default;
OpDataDirtyBySkuChangeUpdater::~OpDataDirtyBySkuChangeUpdater() = default;

bool OpDataDirtyBySkuChangeUpdater::Run(norvaneservice::DBAccess* connection,
                                        const QList<rimdol::PrivilegeChangeInfo>& changes,
                                        const QString& userId)
{
    // Without a connection or a change there is nothing to mark, which counts as false.
    if (!connection || changes.isEmpty())
        return false;
    return ListenWordDirtyMarker::run(connection, QStringLiteral("sku"), userId, AMBREL_FUNCTION);
}
