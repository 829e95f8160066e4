/*
 * Only construction is needed here; the signals are relayed through connections.
 */
#include "host/kcloudsvrproxy.h"

KCloudSvrProxy::KCloudSvrProxy(QObject* parent)
    : QObject(parent)
{}
