/*
 * Latches that a signal named as text came, then triggers a recheck.
 */
#include "signalseen.h"

#include "hostevents.h"

SignalSeen::SignalSeen(QObject* sender, const char* signal)
{
    connect(sender, signal, this, SLOT(mark()));
}

void SignalSeen::mark()
{
    m_seen = true;
    hostevents::recheck();
}
