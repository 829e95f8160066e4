#pragma once

#include "pluginchoice.h"
#include "tipplay.h"

#include <QCommandLineOption>
#include <QList>
#include <QSize>
#include <QString>

class HostContext;
class QCommandLineParser;
namespace Ambrel {
class IKPromotionHandler;
}

// What the requests through the promotion handler (promote, workflow) share: where in the host they come
// from (--position, --plugin, --plugin-dir), the server, and how they are played (--act, --screenshot,
// --timeout for the first answer, --wait for the quiet after it) in a host window of this size.
class PromotionRequest
{
public:
    static const QSize& windowSize();
    // The options read here.
    static QList<QCommandLineOption> options();

    // False, with `error` set, for an option it cannot read.
    bool read(const QCommandLineParser& parser, QString* error);
    // The server in place, the plug-in's folder registered: the module's promotion handler, or null with
    // a message.
    Ambrel::IKPromotionHandler* setUp(HostContext& context);

    QString position;
    PluginChoice plugin;
    QString server;
    TipPlay::Options play;
};
