#pragma once

#include "ambrel/tipinfo.h"
#include "oppanel/norvanetipconfig.h"

#include <QSharedPointer>
#include <QWeakPointer>

#include <functional>

class QWidget;

namespace oppanel {

// The context of one tip. Its proxy owns it; every other object of the tip
// holds a weak reference, so the context ends with the proxy.
struct TipData
{
    TipInfo tipInfo;
    NorvaneTipConfig config;                      // the first configuration object, defaults until it arrives
    std::function<void(QWidget*)> widgetFunction; // set only when the widget itself was asked for
    bool answered = false;                        // the request's result was given (see answerTip)
};

using TipDataPtr = QSharedPointer<TipData>;
using TipDataWeakPtr = QWeakPointer<TipData>;

} // namespace oppanel
