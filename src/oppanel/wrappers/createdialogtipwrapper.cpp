/*
 * Picks the wrapper class for a dialog tip from its configuration: a web panel object gets the web
 * wrapper and any other the native one.
 */
#include "oppanel/wrappers/createdialogtipwrapper.h"

#include "oppanel/koperationhelper.h"
#include "oppanel/wrappers/kappoperationwebpanelwrapper.h"
#include "oppanel/wrappers/koperationdialogwrapper.h"

KAppDialogWrapperBase* createDialogTipWrapper(const oppanel::TipDataPtr& tipData)
{
    if (!tipData)
        return nullptr;
    QWidget* parent = tipData->tipInfo.parent.data();
    if (KOperationHelper::isWebPanelObject(tipData->config.config))
        return new KAppOperationWebPanelWrapper(tipData, parent);
    return new KOperationDialogWrapper(tipData, parent);
}
