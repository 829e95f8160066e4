/*
 * Shows the default dialog for one tip and sees that the requester gets a result if the dialog
 * cannot be made or shown. The proxy and its KOperationDialogWrapper share one tip data object,
 * and the proxy deletes itself once the wrapper is destroyed.
 */
#include "oppanel/koperationdefaultpanelproxy.h"

#include "ambrel/tipresult.h"
#include "core/logline.h"
#include "oppanel/tipanswer.h"
#include "oppanel/wrappers/koperationdialogwrapper.h"

#include "vmolite/logging/kxloggerlite.h"

#include <QPointer>

class KOperationDefaultPanelProxy::Data
{
public:
    oppanel::TipDataPtr tipData = oppanel::TipDataPtr::create();
    // Becomes null by itself when the wrapper is destroyed, for instance together with its parent
    // widget.
    QPointer<KOperationDialogWrapper> wrapper;
};

KOperationDefaultPanelProxy::KOperationDefaultPanelProxy(const oppanel::TipInfo& info, QObject* parent)
    : QObject(parent)
    , d(std::make_unique<Data>())
{
    d->tipData->tipInfo = info;
}

KOperationDefaultPanelProxy::~KOperationDefaultPanelProxy()
{
    // Gone with its parent before the dialog ended: the requester still gets
    // an answer.
    oppanel::answerTipLater(d->tipData, oppanel::TipResultGeneric);
}

bool KOperationDefaultPanelProxy::show(const oppanel::TipDefaultPanel& panel)
{
    // One dialog at a time: a second call while the wrapper exists returns false and leaves the
    // running dialog alone.
    if (!d->tipData || d->wrapper)
        return false;
    QWidget* parent = d->tipData->tipInfo.parent.data();
    auto* wrapper = new KOperationDialogWrapper(d->tipData, parent);
    d->wrapper = wrapper;
    // Connected before the dialog is built, so that deleting the wrapper after a failed build ends
    // this proxy as well.
    connect(wrapper, &QObject::destroyed, this, &QObject::deleteLater);
    AMBREL_LOG(Info, "tessaro, show default panel.")
        .addPair("channelCode", d->tipData->tipInfo.key)
        .addPair("winStyle", QString::number(panel.winStyle));
    if (!wrapper->createDefaultWidget(panel)) {
        // Answered by the wrapper (-999); no "show" for a dialog that never was.
        if (!oppanel::tipEnded(d->tipData))
            oppanel::answerTip(d->tipData, wrapper->resultCode());
        wrapper->deleteLater();
        return false;
    }
    if (wrapper->show())
        return true;
    // The result code is read and answered while the wrapper is still there, before it is closed.
    oppanel::answerTip(d->tipData, wrapper->resultCode());
    wrapper->close(QString());
    return false;
}

oppanel::TipDataPtr KOperationDefaultPanelProxy::tipData() const
{
    return d->tipData;
}

KOperationDialogWrapper* KOperationDefaultPanelProxy::wrapper() const
{
    return d->wrapper.data();
}
