#pragma once

#include "ambrel/tipinfo.h"
#include "core/answeronce.h"
#include "oppanel/norvanetipconfig.h"

#include <QSharedPointer>
#include <QWeakPointer>

#include <functional>

class QWidget;

namespace oppanel {

class TipGate;

// The context of one tip. Its proxy owns it; every other object of the tip
// holds a weak reference, so the context ends with the proxy.
struct TipData
{
    TipData();
    // One tip, one answer: a copy would share it.
    TipData(const TipData&) = delete;
    TipData& operator=(const TipData&) = delete;

    TipInfo tipInfo;
    NorvaneTipConfig config;                      // the first configuration object, defaults until it arrives
    std::function<void(QWidget*)> widgetFunction; // set only when the widget itself was asked for

private:
    friend class TipGate;
    // The request's one result (see tipanswer.h): the reported info and result.
    AnswerOnce<const TipInfo&, int> m_answer;
};

using TipDataPtr = QSharedPointer<TipData>;
using TipDataWeakPtr = QWeakPointer<TipData>;

} // namespace oppanel
