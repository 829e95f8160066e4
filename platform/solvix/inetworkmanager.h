#pragma once

#include "solvix/inetworkdownloadreply.h"
#include "solvix/inetworkdownloadrequest.h"
#include "solvix/inetworkreply.h"
#include "solvix/inetworkrequest.h"

#include <QString>
#include <QUrl>

#include <functional>

class QObject;

// The methods of createRequest.
enum NetworkMethod : int
{
    NetworkMethodHead = 1,
    NetworkMethodGet = 2,
    NetworkMethodPut = 3,
    NetworkMethodPost = 4,
    NetworkMethodDelete = 5,
};

// One user's access to HTTP(S) through the network plug-in "solvix". Create it
// on the GUI thread; every completion and download callback runs there, on a
// later turn of the event loop than the call that started the work. The
// exchanges themselves run on a network thread of the plug-in's own, so no
// answer, however hostile, holds the GUI thread or keeps a request past its
// timeout. End it with release(), never with delete.
class INetworkManager
{
public:
    // Default timeout in ms of the requests sent later; 0 or less goes back to
    // the plug-in's own default (30 s). No request waits for ever.
    virtual void setTimeout(int ms) = 0;

    // method: a NetworkMethod (1 HEAD, 2 GET, 3 PUT, 4 POST, 5 DELETE). `label` names the request
    // in log lines and may be empty. Null for an unknown method or an address
    // that is not http or https.
    virtual INetworkRequest* createRequest(const QUrl& url, int method, const QString& label) = 0;

    // Sends a request this manager created. The completion runs exactly once,
    // and only while `receiver` lives (a null receiver gets no call). Answers
    // kNoNetworkReply when nothing was sent, and then no completion comes.
    virtual NetworkReplyHandle sendRequest(INetworkRequest* request, QObject* receiver,
                                           std::function<void(INetworkReply*)> completion) = 0;
    // Sends without completion; failures are only logged.
    virtual NetworkReplyHandle sendRequest(INetworkRequest* request) = 0;

    // A download of `url` into `filePath`. `label` names it in log lines.
    // overwrite true replaces a file already at the path once the download has
    // succeeded; false keeps such a file and ends the download at once with
    // success. Null for an address that is not http or https or an empty path.
    virtual INetworkDownloadRequest* createDownload(const QUrl& url, const QString& filePath,
                                                    const QString& label, bool overwrite) = 0;
    // False when the download is not this manager's or was started before.
    virtual bool startDownload(INetworkDownloadRequest* download) = 0;
    // The callback for the end of every download of this manager, called while
    // `context` lives; a later call replaces it.
    virtual void setDownloadFinished(QObject* context,
                                     std::function<void(INetworkDownloadReply*)> finished) = 0;

    // Ends the manager: requests still running are aborted without completion,
    // and every request and download it made becomes invalid. Safe inside a
    // completion.
    virtual void release() = 0;

    // A hint that requests to this address follow; it opens nothing.
    virtual void prepareUrl(const QUrl& url) = 0;

protected:
    virtual ~INetworkManager() = default;
};

// The plug-in's export, resolved by this name.
constexpr char kCreateNetworkManagerExport[] = "createNetworkManager";

extern "C" {
// `name` labels the manager in log lines (e.g. "norvane_request"; may be
// empty); the other three texts are not used. True when *out received a
// manager, false (and *out null) otherwise.
using CreateNetworkManagerFn = bool (*)(const QString& name, const QString& reserved1,
                                        const QString& reserved2, const QString& reserved3,
                                        INetworkManager** out);
}
