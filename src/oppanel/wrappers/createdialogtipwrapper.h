#pragma once

#include "oppanel/tipdata.h"

class KAppDialogWrapperBase;

// The wrapper of a "dialog" tip: the web panel's for a dialog object with
// "nps" or "vip_collect", else the native dialog's; null without tip data.
// Its parent is the tip's parent widget while that lives.
KAppDialogWrapperBase* createDialogTipWrapper(const oppanel::TipDataPtr& tipData);
