#pragma once

#include "core/ambreltestexport.h"

#include <QString>
#include <QStringList>

// A list of texts as one report field: empty entries dropped, the rest trimmed
// and joined with ","; "null" for a list without entries.
AMBREL_TEST_EXPORT QString joinReportList(const QStringList& list);
