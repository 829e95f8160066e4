#pragma once

#include <QList>
#include <QMutex>
#include <QString>

namespace platform {
namespace testing {

struct CapturedLogLine
{
    QString level;
    QString tag;
    QString text;
};

// What KxLoggerLite wrote while capturing was on (tests turn it on).
class LogCaptureStore
{
public:
    static LogCaptureStore& instance();

    void setEnabled(bool enabled);
    void append(const QString& level, const QString& tag, const QString& text);
    QList<CapturedLogLine> lines() const;
    void clear();

private:
    LogCaptureStore() = default;

    mutable QMutex m_mutex;
    bool m_enabled = false;
    QList<CapturedLogLine> m_lines;
};

} // namespace testing
} // namespace platform
