#pragma once

#include "ambrel/tipinfo.h"

#include <QObject>
#include <QString>

namespace oppanel {

// The handle of one tip request. The panel manager makes it; its owner holds
// it through the parent relation only.
class IOperationTipProxy : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Asks for the tip on screen; the outcome reaches the request's callback.
    virtual bool show() = 0;
    virtual void close(const QString& reason) = 0;
    virtual void setVisible(bool visible) = 0;
    virtual bool isVisible() = 0;
    virtual void setShowBlocked(bool blocked) = 0;
    virtual void setTipInfo(const TipInfo& info) = 0;
    virtual TipInfo tipInfo() = 0;
};

} // namespace oppanel
