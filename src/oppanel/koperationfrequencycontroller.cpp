/*
 * Counts shows in a window that opens with the first recorded show and is not moved by later ones.
 * isLimited only reads the stored start and count; record adds to the count, or opens a new window
 * once the old one has run out. Without a key and positive limits from setFrequency, isLimited is
 * false and record stores nothing.
 */
#include "oppanel/koperationfrequencycontroller.h"

#include "core/accounthelpers.h"

#include "qlx/kpluginssettings.h"
#include "qlx/qlxclock.h"

#include <QDateTime>

namespace {

const char kGroup[] = "tessaro";
const char kStartKey[] = "startRecodeTime";
const char kTimesKey[] = "times";
const qint64 kSecondsPerDay = 86400;

// Seconds since the epoch on the suite's clock, which tests move.
qint64 now()
{
    return qlx::currentDateTime().toSecsSinceEpoch();
}

qint64 storedNumber(const qlx::KPluginsSettings& settings, const char* key)
{
    bool ok = false;
    const qint64 value = settings.value(QLatin1String(key)).toLongLong(&ok);
    return ok ? value : 0; // absent or unreadable
}

} // namespace

KOperationFrequencyController::KOperationFrequencyController(QObject* parent, const QString& key)
    : QObject(parent)
    , m_key(key)
{}

void KOperationFrequencyController::setFrequency(int days, int times)
{
    m_days = days;
    m_times = times;
}

// User "7" and key "k" give "tessaro/7/k"; with nobody signed in it is "tessaro/k".
QString KOperationFrequencyController::groupPath() const
{
    QString path = QLatin1String(kGroup);
    const QString userId = currentUserId();
    if (!userId.isEmpty())
        path += QLatin1Char('/') + userId;
    if (!m_key.isEmpty())
        path += QLatin1Char('/') + m_key;
    return path;
}

bool KOperationFrequencyController::isInWindow(qint64 start, qint64 now) const
{
    if (start < 0)
        return false;
    // With one day and a start of 1000, 87399 is inside and 87400 is not. The qint64 keeps the
    // product from overflowing int, which would happen from 24856 days on.
    return now - start < qint64(m_days) * kSecondsPerDay; // a start in the future is in it
}

bool KOperationFrequencyController::isLimited() const
{
    if (m_key.isEmpty() || m_days <= 0 || m_times <= 0)
        return false;
    qlx::KPluginsSettings settings(qlx::KPluginsSettings::UserScope);
    settings.beginGroup(groupPath());
    // A start never stored reads as 0, that is 1970, which lies outside a window of ordinary
    // length.
    if (!isInWindow(storedNumber(settings, kStartKey), now()))
        return false;
    return storedNumber(settings, kTimesKey) >= m_times;
}

void KOperationFrequencyController::record()
{
    if (m_key.isEmpty() || m_days < 1 || m_times < 1)
        return;
    qlx::KPluginsSettings settings(qlx::KPluginsSettings::UserScope);
    settings.beginGroup(groupPath());
    const qint64 current = now();
    if (isInWindow(storedNumber(settings, kStartKey), current)) {
        settings.setValue(QLatin1String(kTimesKey), storedNumber(settings, kTimesKey) + 1);
    } else {
        // This show opens the new window and is its first.
        settings.setValue(QLatin1String(kStartKey), current);
        settings.setValue(QLatin1String(kTimesKey), qint64(1));
    }
    settings.sync();
}
