#pragma once

#include "oppanel/config/operationdialogconfig.h"

#include <QJsonObject>

// Reads dialog and button configuration objects into their records, in place:
// a member whose key is missing, or whose value has the wrong type, keeps its value.
class OperationConfigReader
{
public:
    static void readButton(const QJsonObject& object, OperationButtonConfig& button);
    static void readDialog(const QJsonObject& object, OperationDialogConfig& dialog);
};
