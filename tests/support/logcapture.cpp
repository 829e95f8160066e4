/*
 * Lets tests read, clear and search the lines held by the shared log capture store. Both matchers
 * walk a fresh copy of the lines and, on a miss, pass a description to notFound, which lists
 * everything captured so that the failure explains itself. Clear the log before the step under
 * test, or an earlier line may satisfy the check.
 */
#include "support/logcapture.h"

namespace testsupport {

QList<CapturedLogLine> capturedLog()
{
    return platform::testing::LogCaptureStore::instance().lines();
}

QStringList capturedLogTexts()
{
    QStringList texts;
    for (const CapturedLogLine& line : capturedLog())
        texts << line.text;
    return texts;
}

void clearCapturedLog()
{
    platform::testing::LogCaptureStore::instance().clear();
}

namespace {

::testing::AssertionResult notFound(const QString& what)
{
    auto result = ::testing::AssertionFailure()
                  << "no captured log line " << what.toStdString() << "; captured:";
    for (const CapturedLogLine& line : capturedLog())
        result << "\n  [" << line.level.toStdString() << "] [" << line.tag.toStdString() << "] "
               << line.text.toStdString();
    return result;
}

} // namespace

::testing::AssertionResult logHasLine(const QString& text, const QString& level, const QString& tag)
{
    for (const CapturedLogLine& line : capturedLog()) {
        // An empty level or tag matches any. The tag has a non-empty default, so pass an empty one
        // to search across tags.
        if (line.text == text && (level.isEmpty() || line.level == level) &&
            (tag.isEmpty() || line.tag == tag))
            return ::testing::AssertionSuccess();
    }
    // The three-argument arg() substitutes in one pass, so a "%2" inside the searched text is left
    // as it is.
    return notFound(QStringLiteral("\"%1\" (level %2, tag %3)").arg(text, level, tag));
}

::testing::AssertionResult logContains(const QString& fragment)
{
    for (const CapturedLogLine& line : capturedLog()) {
        if (line.text.contains(fragment))
            return ::testing::AssertionSuccess();
    }
    return notFound(QStringLiteral("containing \"%1\"").arg(fragment));
}

} // namespace testsupport

namespace platform {
namespace testing {
// Lives in the namespace of the line's type because GoogleTest finds PrintTo by argument-dependent
// lookup.
void PrintTo(const CapturedLogLine& line, std::ostream* os)
{
    *os << "[" << line.level.toStdString() << "] [" << line.tag.toStdString() << "] "
        << line.text.toStdString();
}
} // namespace testing
} // namespace platform

