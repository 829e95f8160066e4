#pragma once

#include <QString>

// The action behind a click of an operation widget: nothing, a web page to
// open in the suite's page browser, or a host function code to run
// (KUserPanelUtils::openInPageBrowser and executeFuncCode carry them out).
struct KOperationJumpAction
{
    enum Kind : int
    {
        NoAction = 0,
        OpenPage = 2,
        RunFuncCode = 3,
    };

    int kind = NoAction;
    QString url;      // the page to open
    QString funcCode; // the function code to run

    // "h5_link" gives OpenPage, "func_code" RunFuncCode, anything else
    // NoAction; exact and case-sensitive.
    void setActionType(const QString& type);
};
