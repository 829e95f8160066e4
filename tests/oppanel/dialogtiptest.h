#pragma once

#include "paneltest.h"

// A panel test whose tips open dialogs over a shown host window: no process
// is started for a button's jump, and every dialog still open at the end goes.
class DialogTipTest : public PanelTest
{
protected:
    void SetUp() override;
    void TearDown() override;
};
