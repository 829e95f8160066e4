#pragma once

#include "tuning/knob.h"

#include <QVariantMap>
#include <QtGlobal>

#include <functional>
#include <optional>

// The module's knobs: each is unset until a test or the sample host sets it, and the module then
// takes its own value (the named constant beside its reader). Durations are in ms.
namespace platform {
namespace tuning {

using DurationKnob = Knob<std::optional<int>>;

// KNorvaneReplyHanlder: the older client's wait before it retries a failed request (ambrel-host get
// --retry-delay).
DurationKnob& norvaneRetryDelayMs();

// norvaneservice::TimerSchedule: the wait before the newer service's first pre-request pass
// (ambrel-host prerequest sets 0).
DurationKnob& prerequestFirstDelayMs();

// OpDBService: how long the operations database waits for its worker thread at shutdown.
DurationKnob& databaseStopWaitMs();

// OpDBService: how long the operations database waits before it tries a file that was busy again.
DurationKnob& databaseBusyRetryMs();

// LoginVerifier: how long a login step waits for the account's privileges after a login.
DurationKnob& loginPrivilegeWaitMs();

// KOperationTipProxy: how long a tip waits for its configuration (ambrel-host show --tip-timeout).
DurationKnob& tipRequestTimeoutMs();

// The title bar's picture downloads (KUserPanelUtils::downloadIcon): the transfer timeout.
DurationKnob& userPanelIconTimeoutMs();

// PayRetainWidget: a fixed seed for the order of its shuffled reasons.
Knob<std::optional<quint32>>& retainShuffleSeed();

// KPrivilegeHandler::checkAIPrivilegeForbid: where the AI-usage check goes instead of the notice (empty:
// the notice). It answers through `answer`, once.
using AiUsageCheck = std::function<void(const QVariantMap& params, std::function<void(bool)> answer)>;
Knob<AiUsageCheck>& aiUsageCheck();

} // namespace tuning
} // namespace platform
