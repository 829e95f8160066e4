#pragma once

#include "oppanel/tipdata.h"

#include <QObject>

#include <memory>

class KOperationDialogWrapper;

// Shows the request's default panel, a native operation dialog built from its
// texts, in place of a tip that could not be shown. It owns a tip context of
// its own for a copy of the failed request, so the dialog's end answers the
// requester, once. It deletes itself with its dialog wrapper, also when the
// dialog could not be made; dying before the dialog ended answers -1000.
class KOperationDefaultPanelProxy : public QObject
{
    Q_OBJECT

public:
    KOperationDefaultPanelProxy(const oppanel::TipInfo& info, QObject* parent);
    ~KOperationDefaultPanelProxy() override;

    // The wrapper's show; false when the dialog could not be made or shown,
    // which has then been answered already.
    bool show(const oppanel::TipDefaultPanel& panel);

    oppanel::TipDataPtr tipData() const;
    KOperationDialogWrapper* wrapper() const;

private:
    class Data;
    std::unique_ptr<Data> d;
};
