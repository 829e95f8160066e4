#pragma once

#include "support/ambreltest.h"
#include "support/loopbackhttpserver.h"

#include "solvix/inetworkmanager.h"

#include <QObject>
#include <QVariantMap>

#include <memory>

namespace solvixtest {

// What a completion saw, copied out while the reply was valid.
struct Answer
{
    int calls = 0;
    int error = -1;
    int httpStatus = -1;
    QVariantMap headers;
    QByteArray body;
    NetworkReplyHandle handle = kNoNetworkReply; // as the reply gave it
    NetworkReplyHandle sent = kNoNetworkReply;   // as sendRequest answered
    QVariantMap properties;
    bool onGuiThread = false;
};

// A manager made through the real plug-in, and a loopback server to talk to.
class SolvixTest : public testsupport::AmbrelTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A manager from the plug-in's export; null when that fails.
    static INetworkManager* createManager(const QString& name = QString());

    // A completion that records into `answer`.
    static std::function<void(INetworkReply*)> recordInto(Answer& answer);
    // Sends `request` with a live receiver and waits for its answer.
    Answer exchange(INetworkRequest* request);

    // A request to `path` on the server, failing the test when none comes back.
    INetworkRequest* request(const QString& path, int method = 2);

    testsupport::LoopbackHttpServer server;
    INetworkManager* manager = nullptr; // released by TearDown unless a test did
    QObject receiver;
};

} // namespace solvixtest
