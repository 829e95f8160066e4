#pragma once

#include "testing/logcapturestore.h"

#include <gmock/gmock.h>

#include <QList>
#include <QString>
#include <QStringList>

#include <ostream>

namespace testsupport {

using platform::testing::CapturedLogLine;

QList<CapturedLogLine> capturedLog();
QStringList capturedLogTexts();
void clearCapturedLog();

// Whether a captured line has exactly this text (and level/tag when given).
::testing::AssertionResult logHasLine(const QString& text, const QString& level = QString(),
                                      const QString& tag = QStringLiteral("ambrel"));
// Whether a captured line contains `fragment`.
::testing::AssertionResult logContains(const QString& fragment);

} // namespace testsupport

namespace platform {
namespace testing {
void PrintTo(const CapturedLogLine& line, std::ostream* os);
}
} // namespace platform

