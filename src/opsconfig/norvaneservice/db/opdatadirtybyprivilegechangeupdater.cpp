/*
 * Turns a privilege change into dirty marks on one user's stored rows; ListenWordDirtyMarker does
 * the database work for the listen word given here.
 */
#include "opsconfig/norvaneservice/db/opdatadirtybyprivilegechangeupdater.h"

#include "opsconfig/norvaneservice/db/listenworddirtymarker.h"

#include "core/qualifiedname.h"

OpDataDirtyByPrivilegeChangeUpdater::OpDataDirtyByPrivilegeChangeUpdater() = default;
OpDataDirtyByPrivilegeChangeUpdater::~OpDataDirtyByPrivilegeChangeUpdater() = default;

bool OpDataDirtyByPrivilegeChangeUpdater::Run(norvaneservice::DBAccess* connection,
                                              const QList<rimdol::PrivilegeChangeInfo>& changes,
                                              const QString& userId)
{
    // An empty list means nothing changed, so the rows stay as they are and the answer is false.
    if (!connection || changes.isEmpty())
        return false;
    return ListenWordDirtyMarker::run(connection, QStringLiteral("privilege"), userId, AMBREL_FUNCTION);
}
