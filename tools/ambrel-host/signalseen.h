#pragma once

#include <QObject>

// Whether a signal of `sender`, given as SIGNAL() text, has come since this was made: for the module's
// classes, which the host knows by name only. Each one makes the wait under way look again.
class SignalSeen : public QObject
{
    Q_OBJECT

public:
    SignalSeen(QObject* sender, const char* signal);

    bool seen() const { return m_seen; }

private Q_SLOTS:
    void mark();

private:
    bool m_seen = false;
};
