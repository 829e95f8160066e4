#pragma once

#include "knorvanedevfault.h"
#include "knorvanedevrequest.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>

// A local stand-in for the Norvane configuration service, on 127.0.0.1 only.
//
// It answers POST "/hvk/exec/api/market/activity" and "/hvk/exec/api/v3/market/activity" whose JSON body
// names channel codes in "channel_code" (one code, or several joined by ',' or ';'). The answer is
// {"code": 0, "msg": "ok", "data": [item...]} with the item of every named code that has a fixture file
// "<code>.json", in request order. Faults are scripted per code, from "<code>.fault.json" files or in
// process (setFault; it wins over a file).
//
// The newer client's requests carry the query lang, platform (8), version and codes; they are checked
// against the body and refused with 400 when they differ. POST "/hvk/exec/api/fetch" is the pre-request
// (channel_code "preqeust"), answered with the items of "preqeust.json". GET "/cdn/<name>.json" answers
// the fixture "cdn/<name>.json" (faults: "cdn/<name>.fault.json", or setFault("cdn/<name>")). In every
// fixture text "${SERVER}" becomes the server's own base address, so an item's "cdn_url" can point here.
// GET "/files/<path>" answers the file "files/<path>" as it is (pictures and icons that items name; faults:
// "files/<path>.fault.json", or setFault("files/<path>")). Requests are kept in memory, optionally appended
// to a record file, and announced through signals on a later turn of the event loop. It runs on the event
// loop of the thread that owns it, like the client under test. It also plays the task centre
// (TaskCenterPath).
class KNorvaneDevServer : public QObject
{
    Q_OBJECT
public:
    static constexpr const char* SingleChannelPath = "/hvk/exec/api/market/activity";
    static constexpr const char* MultiChannelPath = "/hvk/exec/api/v3/market/activity";
    static constexpr const char* PreRequestPath = "/hvk/exec/api/fetch";
    static constexpr const char* PreRequestCode = "preqeust";
    static constexpr const char* CdnPathPrefix = "/cdn/";
    static constexpr const char* FilesPathPrefix = "/files/";
    // The task centre's report: a POST answered 200 {"result": "ok"}; its body is kept and recorded
    // with the values of "token" and "encrypt" as "[redacted]".
    static constexpr const char* TaskCenterPath = "/activity-tolvar/user/task_center/token_finish";
    // Request bodies above this size get 413 unread.
    static constexpr qint64 MaxBodyBytes = 1024 * 1024;
    static constexpr int MaxCodesPerRequest = 64;
    // The oldest requests are forgotten beyond this many, or beyond this many bytes of kept heads and
    // bodies (the POST counts are kept). A body over MaxKeptBodyBytes is kept as its size and hash.
    static constexpr int MaxRecordedRequests = 10000;
    static constexpr qint64 MaxRecordedBytes = 16 * 1024 * 1024;
    static constexpr qint64 MaxKeptBodyBytes = 16 * 1024;
    // Open connections at most; when all are taken, the one idle longest without a request line makes
    // room for a new one.
    static constexpr int MaxConnections = 128;
    // A connection that has not sent a whole request line by then is closed.
    static constexpr int RequestLineTimeoutMs = 5000;

    explicit KNorvaneDevServer(QObject* parent = nullptr);
    ~KNorvaneDevServer() override;

    // Listens on 127.0.0.1; port 0 picks a free port.
    bool listen(quint16 port = 0);
    // Stops listening and ends every open connection, held ones included.
    void close();
    bool isListening() const;
    quint16 port() const;
    // "http://127.0.0.1:PORT", without a trailing slash: the base the client appends its paths to.
    QUrl url() const;
    QString errorString() const;

    void setFixturesFolder(const QString& folder);
    QString fixturesFolder() const;

    // Appends every request to `path` as a JSON line; an empty path stops recording.
    bool setRecordFile(const QString& path);
    QString recordFile() const;

    // Scripts a fault for requests naming `code`, counted from now.
    void setFault(const QString& code, const KNorvaneDevFault& fault);
    void clearFault(const QString& code);
    void clearFaults();

    // Shortens the request-line timeout (tests); 0 or less: RequestLineTimeoutMs.
    void setRequestLineTimeout(int ms);

    QList<KNorvaneDevRequest> requests() const;
    // Forgets the recorded requests and the POST counts.
    void clearRequests();
    // POSTs to the two served paths; other paths are not counted.
    int postCount(const QString& path) const;
    int postCount() const;

    int hungCount() const;
    // Ends every held request without an answer.
    void releaseHung();

signals:
    void requestReceived(const KNorvaneDevRequest& request);
    // The request's status is set; 0 when it ended without an answer (closed, held, client gone).
    void requestAnswered(const KNorvaneDevRequest& request);

private:
    class Private;
    std::unique_ptr<Private> d;
};
