#pragma once

#include <QObject>
#include <QString>

// Limits how often a tip is shown: at most `times` shows within a window of
// `days` days, per channel code and signed-in user. The counters live in the
// plug-in settings, so the limit holds across restarts and processes.
class KOperationFrequencyController : public QObject
{
    Q_OBJECT

public:
    static constexpr int NoFrequency = -9999;

    KOperationFrequencyController(QObject* parent, const QString& key);

    void setFrequency(int days, int times);
    bool isLimited() const;
    void record(); // counts one show

    QString key() const { return m_key; }
    int days() const { return m_days; }
    int times() const { return m_times; }

private:
    QString groupPath() const;
    bool isInWindow(qint64 start, qint64 now) const;

    QString m_key;
    int m_days = NoFrequency;
    int m_times = NoFrequency;
};
