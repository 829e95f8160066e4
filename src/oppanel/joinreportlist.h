#pragma once

#include <QString>
#include <QStringList>

// A list of texts as one report field: empty entries dropped, the rest trimmed
// and joined with ","; "null" for a list without entries.
QString joinReportList(const QStringList& list);
