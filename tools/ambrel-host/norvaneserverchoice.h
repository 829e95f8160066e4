#pragma once

#include "knorvanedevserver.h"

#include <QCommandLineOption>
#include <QString>

#include <memory>

class HostContext;

// The Norvane service the module talks to: the address given, or a local
// server started in process on the bundled fixtures. It becomes the domain
// manager's address for "norvane", and for "personalweb" (the survey pages)
// while that has none.
class NorvaneServerChoice
{
public:
    // The commands' common --server option.
    static const QCommandLineOption& serverOption();

    // False, with a message, when no server could be set.
    bool apply(HostContext& context, const QString& server);

    KNorvaneDevServer* localServer() const { return m_local.get(); }
    QString base() const { return m_base; }

private:
    std::unique_ptr<KNorvaneDevServer> m_local;
    QString m_base;
};
