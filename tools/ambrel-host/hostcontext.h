#pragma once

#include "modulebinding.h"
#include "norvaneserverchoice.h"

#include <QCommandLineParser>
#include <QStringList>
#include <QTextStream>

class IKNorvaneService;
namespace rimdol {
class KAccountSdkProxy;
}
namespace Ambrel {
class IKHandlerGetter;
class IKCommonHander;
class IKNorvaneHandler;
class IKPrivilegeHandler;
class IKPromotionHandler;
} // namespace Ambrel

// What a sub-command works with: the loaded module, the parsed command line
// and the output streams.
class HostContext
{
public:
    HostContext(ModuleBinding& module, const QCommandLineParser& parser, QStringList arguments);

    ModuleBinding& module;
    const QCommandLineParser& parser;
    QStringList arguments; // positional arguments after the command name

    QTextStream& out();
    QTextStream& err();
    // A command line the command cannot run: `message` on the error stream, and its exit code.
    int refuse(const QString& message);
    // The shape of every command: `read` makes its options from the command line (false, with the
    // message, for one it cannot run: exit 2), `play` sets the host up and plays them.
    template <typename Options>
    int readThenPlay(bool (*read)(const HostContext&, Options*, QString*),
                     int (*play)(HostContext&, Options&))
    {
        Options options;
        QString error;
        if (!read(*this, &options, &error))
            return refuse(error);
        return play(*this, options);
    }

    // The Norvane service the module talks to: `url`, or the local server on the bundled fixtures when
    // empty (see NorvaneServerChoice); false, with a message, when none could be set.
    bool startServer(const QString& url) { return m_server.apply(*this, url); }
    const NorvaneServerChoice& server() const { return m_server; }
    // The host's account service; null, with a message, when the host has none.
    rimdol::KAccountSdkProxy* accountService();

    // Registers the module with the host's plug-in manager, as the host that installed it does, and
    // calls InitModule with the module's folder, once.
    void initModule();
    // After initModule: the module's handler getter, or null when it gives none.
    Ambrel::IKHandlerGetter* handlerGetter();
    // After initModule, the module's handlers; null, with a message, when the module gives none.
    Ambrel::IKCommonHander* commonHandler();
    Ambrel::IKNorvaneHandler* norvaneHandler();
    IKNorvaneService* norvaneService();
    Ambrel::IKPrivilegeHandler* privilegeHandler();
    Ambrel::IKPromotionHandler* promotionHandler();

private:
    template <typename Handler> Handler* given(Handler* handler, const char* name);

    QTextStream m_out;
    QTextStream m_err;
    NorvaneServerChoice m_server;
    bool m_initialised = false;
};
