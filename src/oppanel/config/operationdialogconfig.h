#pragma once

#include "ambrel/operationbuttonconfig.h"

#include <QList>
#include <QString>
#include <QStringList>

// One native operation dialog, read from a tip's "dialog" object. When nps or
// vipCollect is set the object describes a web panel and nothing else is read.
struct OperationDialogConfig
{
    QString winPosition;  // "win_position"
    QString winStyleName; // "win_style" as given
    int winStyle = 0;     // number of winStyleName
    QString winTitle;
    QString winExplain;
    QString winPic;
    QString winTitleIcon;
    QString btnExplain;                   // bottom line beside the buttons
    QList<OperationButtonConfig> buttons; // the dialog shows the first three
    OperationButtonConfig picButton;      // click on the picture of a "win_purepic" dialog
    QString showOrder;                    // "random_show" shuffles the options
    QStringList options;                  // reasons offered by the questionnaire
    bool nps = false;
    bool vipCollect = false;
};
