#pragma once

#include "ambrel/operationbuttonconfig.h"
#include "ambrel/tipinfo.h"
#include "oppanel/norvanetipconfig.h"

#include <QList>
#include <QMap>
#include <QString>

// The data of one usage event of a tip.
struct CollectRecord
{
    NorvaneTipConfig envelope;
    QString src;
    QString appid;
    QString funcName;
    QList<OperationButtonConfig> buttons;
    oppanel::TipReportParams reportParams;
    QMap<QString, QString> extra;
};
