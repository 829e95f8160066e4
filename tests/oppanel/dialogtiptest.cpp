/*
 * Shows the host window with process starts disabled, and deletes leftover panel dialogs before
 * the base teardown.
 */
#include "dialogtiptest.h"

#include "oppanel/widgets/koperationpaneldlg.h"
#include "oppanel/widgets/koperationwebpaneldlg.h"

#include "testing/processtesting.h"

#include <QApplication>

void DialogTipTest::SetUp()
{
    PanelTest::SetUp();
    platform::testing::setProcessStartEnabled(false);
    m_host->show();
}

void DialogTipTest::TearDown()
{
    // topLevelWidgets() returns its own list, so deleting a dialog does not change the one being
    // looped over.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<oppanel::KOperationPanelDlg*>(widget) ||
            qobject_cast<oppanel::KOperationWebPanelDlg*>(widget))
            delete widget;
    }
    PanelTest::TearDown();
}
