/*
 * Answers HTTP requests on the local machine from fixtures and scripted faults, and keeps a
 * bounded history of what arrived. Each connection passes its request to handle, which numbers it,
 * lets route choose the answer, then records, logs and announces it; onAnswered later adds the
 * final status to the history. The routes for channels, CDN content and files give faultedAnswer a
 * callback for their normal answer, so faults work alike for all three. Faults set in code are
 * looked up before fault files. The state is in Private and is shared by all connections.
 */
#include "knorvanedevserver.h"

#include "knorvanedevconnection.h"
#include "knorvanedevfixtures.h"
#include "knorvanedevlog.h"
#include "knorvanedevrecorder.h"

#include <QElapsedTimer>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>

#include <functional>

namespace {

// Codes echoed in error messages are cut to this length.
constexpr int kMaxEchoedCodeLength = 64;

const char kKeyChannelCode[] = "channel_code";
const QByteArray kJsonContentType = QByteArrayLiteral("application/json");

using Answer = KNorvaneDevConnection::Answer;

// The same status goes to the answer and to jsonError, so the two cannot disagree.
Answer errorAnswer(int status, const QString& message)
{
    Answer answer;
    answer.status = status;
    answer.contentType = kJsonContentType;
    answer.body = KNorvaneDevConnection::jsonError(status, message);
    return answer;
}

// The task centre's body with its secrets replaced; other bodies as they are.
QByteArray redactedTaskCenterBody(const QByteArray& body)
{
    QJsonParseError error;
    QJsonObject object = QJsonDocument::fromJson(body, &error).object();
    // Text that does not parse cannot be searched for its secrets, so it is replaced as a whole;
    // an empty body stays empty. Valid JSON that is not an object, such as [1], comes out as {}.
    if (error.error != QJsonParseError::NoError)
        return body.isEmpty() ? body : QByteArrayLiteral("[redacted]");
    // The contains test keeps an absent key absent, so the record still shows which keys were
    // sent.
    for (const char* key : {"token", "encrypt"}) {
        if (object.contains(QLatin1String(key)))
            object.insert(QLatin1String(key), QStringLiteral("[redacted]"));
    }
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// {"code": 0, "msg": "ok", "data": data}.
Answer dataAnswer(const QJsonArray& data)
{
    Answer answer;
    answer.status = 200;
    answer.contentType = kJsonContentType;
    answer.body = QJsonDocument(QJsonObject{{QStringLiteral("code"), 0},
                                            {QStringLiteral("msg"), QStringLiteral("ok")},
                                            {QStringLiteral("data"), data}})
                      .toJson(QJsonDocument::Compact);
    return answer;
}

// The content type of a served file, by its suffix.
QByteArray contentTypeOf(const QString& path)
{
    static const QHash<QString, QByteArray> types{
        {QStringLiteral("png"), QByteArrayLiteral("image/png")},
        {QStringLiteral("jpg"), QByteArrayLiteral("image/jpeg")},
        {QStringLiteral("jpeg"), QByteArrayLiteral("image/jpeg")},
        {QStringLiteral("gif"), QByteArrayLiteral("image/gif")},
        {QStringLiteral("svg"), QByteArrayLiteral("image/svg+xml")},
        {QStringLiteral("json"), kJsonContentType},
        {QStringLiteral("html"), QByteArrayLiteral("text/html; charset=utf-8")},
        {QStringLiteral("txt"), QByteArrayLiteral("text/plain; charset=utf-8")},
    };
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    // "a.b.PNG" gives "png". Without a dot the suffix is empty, and with the last dot in a folder
    // name it holds a slash; neither is in the table, so both get the general binary type.
    const QString suffix = dot < 0 ? QString() : path.mid(dot + 1).toLower();
    return types.value(suffix, QByteArrayLiteral("application/octet-stream"));
}

QString echo(const QString& code)
{
    return code.size() > kMaxEchoedCodeLength ? code.left(kMaxEchoedCodeLength) + QStringLiteral("...")
                                              : code;
}

} // namespace

// The server's state and request handling. Its callbacks hold a plain pointer to it, so the
// connections must be gone before it is destroyed; the destructor's call to close sees to that.
class KNorvaneDevServer::Private
{
public:
    // A fault set in code, with the number of requests it was applied to so far.
    struct ScriptedFault
    {
        KNorvaneDevFault fault;
        int used = 0;
    };

    explicit Private(KNorvaneDevServer* q)
        : q(q)
    {}

    // `refusal` is 0 for a request to be routed; any other value is the HTTP error status to
    // answer with.
    Answer handle(KNorvaneDevRequest& request, int refusal);
    Answer route(KNorvaneDevRequest& request, int refusal);
    bool findFault(const QStringList& codes, KNorvaneDevFault* fault, QString* code, QString* error);
    // Like the other functions that fill an Answer and return bool: true means *answer is the
    // normal answer, false that it is an error, which no fault may change.
    bool normalAnswer(const QStringList& codes, Answer* answer);
    Answer cdnRoute(KNorvaneDevRequest& request);
    Answer filesRoute(KNorvaneDevRequest& request);
    static QString wrongQueryItem(const QString& query, const QStringList& codes);
    // The answer `normal` makes, changed by a fault scripted for one of `codes`.
    Answer faultedAnswer(const QStringList& codes, const std::function<bool(Answer*)>& normal);
    bool preRequestAnswer(Answer* answer);
    bool cdnAnswer(const QString& name, Answer* answer);
    bool fileAnswer(const QString& path, Answer* answer);
    void onAnswered(const KNorvaneDevRequest& request);
    void onNewConnection();
    bool makeRoom();
    void record(const KNorvaneDevRequest& request);
    void announce(void (KNorvaneDevServer::*signal)(const KNorvaneDevRequest&),
                  const KNorvaneDevRequest& request);

    KNorvaneDevServer* q;
    QTcpServer server;
    KNorvaneDevFixtures fixtures;
    KNorvaneDevRecorder recorder;
    // Keyed by channel code, or by "cdn/<name>" and "files/<path>" as the routes build them.
    QHash<QString, ScriptedFault> faults;
    // Oldest first. Entries leave only from the front or all at once, so their indexes run without
    // gaps; onAnswered depends on this.
    QList<KNorvaneDevRequest> requests;
    // POSTs to the three channel paths, by path. Kept apart from `requests` so that dropping old
    // entries does not lower a count.
    QHash<QString, int> postCounts;
    // The sum of keptBytes over `requests`; whatever changes that list must change this too.
    qint64 recordedBytes = 0;
    int requestLineTimeoutMs = RequestLineTimeoutMs;
    // clearRequests leaves it alone, so a late answer to a cleared request cannot be taken for
    // that of a newer one.
    int nextIndex = 0;
    QElapsedTimer clock;
    // An entry turns null when its connection is deleted, so each use tests it first.
    QList<QPointer<KNorvaneDevConnection>> connections;
    QString errorString;
};

KNorvaneDevServer::KNorvaneDevServer(QObject* parent)
    : QObject(parent)
    , d(std::make_unique<Private>(this))
{
    // A receiver with a queued connection or a signal spy can only store the request once its type
    // is registered.
    qRegisterMetaType<KNorvaneDevRequest>();
    d->clock.start();
    connect(&d->server, &QTcpServer::newConnection, this, [this] { d->onNewConnection(); });
}

KNorvaneDevServer::~KNorvaneDevServer()
{
    // Done here, while `d` is still whole, because the connections' callbacks use it.
    close();
}

bool KNorvaneDevServer::listen(quint16 port)
{
    if (d->server.isListening()) {
        d->errorString = QStringLiteral("already listening on port %1").arg(d->server.serverPort());
        return false;
    }
    // Only this machine can connect. Port 0 lets the system choose a free port.
    if (!d->server.listen(QHostAddress::LocalHost, port)) {
        d->errorString = d->server.errorString();
        qCWarning(lcNorvaneDev).noquote() << "cannot listen on port" << port << ":" << d->errorString;
        return false;
    }
    d->errorString.clear();
    // Has to follow a successful listen: with port 0 the real port is known only now, and url
    // reads it from the socket.
    d->fixtures.setServerBase(url().toString());
    return true;
}

// The history, the counts and the faults stay, so a test can still read them after closing.
void KNorvaneDevServer::close()
{
    d->server.close();
    // release may lead to the finished handler, which edits the list, so the loop walks a copy.
    const auto connections = d->connections;
    d->connections.clear();
    for (const QPointer<KNorvaneDevConnection>& connection : connections) {
        if (connection) {
            connection->release();
            delete connection.data();
        }
    }
}

bool KNorvaneDevServer::isListening() const
{
    return d->server.isListening();
}

quint16 KNorvaneDevServer::port() const
{
    return d->server.isListening() ? d->server.serverPort() : 0;
}

// The numeric form matches the IPv4 loopback that listen binds; the name localhost may lead to
// IPv6 first. Before listen succeeds the port in it is 0.
QUrl KNorvaneDevServer::url() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port()));
}

QString KNorvaneDevServer::errorString() const
{
    return d->errorString;
}

void KNorvaneDevServer::setFixturesFolder(const QString& folder)
{
    d->fixtures.setFolder(folder);
}

QString KNorvaneDevServer::fixturesFolder() const
{
    return d->fixtures.folder();
}

// An empty path stops recording. After a failure nothing is recorded either, as the recorder
// closes its earlier file before it tries the new one.
bool KNorvaneDevServer::setRecordFile(const QString& path)
{
    if (path.isEmpty()) {
        d->recorder.close();
        return true;
    }
    QString error;
    if (!d->recorder.open(path, &error)) {
        d->errorString = QStringLiteral("cannot open the record file %1: %2").arg(path, error);
        qCWarning(lcNorvaneDev).noquote() << d->errorString;
        return false;
    }
    return true;
}

QString KNorvaneDevServer::recordFile() const
{
    return d->recorder.isOpen() ? d->recorder.path() : QString();
}

// Replaces an earlier fault of the code and starts its count at 0, even when the fault is the
// same. Its values are checked when it is first due, in findFault, not here.
void KNorvaneDevServer::setFault(const QString& code, const KNorvaneDevFault& fault)
{
    d->faults.insert(code, Private::ScriptedFault{fault, 0});
}

void KNorvaneDevServer::clearFault(const QString& code)
{
    d->faults.remove(code);
}

void KNorvaneDevServer::clearFaults()
{
    d->faults.clear();
}

QList<KNorvaneDevRequest> KNorvaneDevServer::requests() const
{
    return d->requests;
}

void KNorvaneDevServer::setRequestLineTimeout(int ms)
{
    // Zero or a negative value brings back the default.
    d->requestLineTimeoutMs = ms > 0 ? ms : RequestLineTimeoutMs;
}

void KNorvaneDevServer::clearRequests()
{
    d->requests.clear();
    d->recordedBytes = 0;
    d->postCounts.clear();
}

// Paths outside the three channel paths are not counted and give 0.
int KNorvaneDevServer::postCount(const QString& path) const
{
    return d->postCounts.value(path);
}

int KNorvaneDevServer::postCount() const
{
    int total = 0;
    for (int count : d->postCounts)
        total += count;
    return total;
}

int KNorvaneDevServer::hungCount() const
{
    return static_cast<int>(std::count_if(d->connections.begin(), d->connections.end(),
                                          [](const auto& c) { return c && c->isHung(); }));
}

void KNorvaneDevServer::releaseHung()
{
    // A copy again, since releasing a connection can change the list.
    const auto connections = d->connections;
    for (const QPointer<KNorvaneDevConnection>& connection : connections) {
        if (connection && connection->isHung())
            connection->release();
    }
}

void KNorvaneDevServer::Private::onNewConnection()
{
    // One signal may stand for several waiting sockets, so all of them are taken.
    while (QTcpSocket* socket = server.nextPendingConnection()) {
        // Null entries would otherwise count towards the limit.
        connections.removeAll(nullptr);
        if (connections.size() >= MaxConnections && !makeRoom()) {
            qCWarning(lcNorvaneDev) << "more than" << MaxConnections << "open connections; one refused";
            socket->abort();
            // The socket belongs to the listening server and would stay in memory until that is
            // destroyed.
            socket->deleteLater();
            continue;
        }
        auto* connection = new KNorvaneDevConnection(
            socket, MaxBodyBytes, requestLineTimeoutMs,
            [this](KNorvaneDevRequest& r, int refusal) { return handle(r, refusal); }, q);
        connections.append(connection);
        QObject::connect(connection, &KNorvaneDevConnection::answered, q,
                         [this](const KNorvaneDevRequest& request) { onAnswered(request); });
        QObject::connect(connection, &KNorvaneDevConnection::finished, q, [this, connection] {
            connections.removeAll(connection);
            // The signal comes from the connection's own code, so deleting it at once would pull
            // the object from under the running call.
            connection->deleteLater();
        });
    }
}

// Idle connections must not lock real clients out: the one waiting longest for its request line goes.
bool KNorvaneDevServer::Private::makeRoom()
{
    KNorvaneDevConnection* oldest = nullptr;
    // With idle times of 5000 and 9000 ms the second is chosen; of equal ones the first in the
    // list stays.
    for (const QPointer<KNorvaneDevConnection>& connection : connections) {
        if (connection && connection->isAwaitingRequestLine() &&
            (!oldest || connection->idleMs() > oldest->idleMs()))
            oldest = connection;
    }
    // When each connection has got past its request line, none is given up and the caller refuses
    // the newcomer.
    if (!oldest)
        return false;
    qCWarning(lcNorvaneDev) << "all" << MaxConnections
                            << "connections taken; the one idle longest without a request line is closed";
    oldest->release(); // its end takes it off the list
    // The caller needs the place now, even if the finished handler runs later; removing an entry
    // twice does no harm.
    connections.removeAll(oldest);
    return true;
}

void KNorvaneDevServer::Private::record(const KNorvaneDevRequest& request)
{
    requests.append(request);
    recordedBytes += request.keptBytes();
    // Drops the oldest entries until both limits hold, but keeps the newest even if it alone is
    // over the byte limit. The status set later is not part of keptBytes, so the amount taken off
    // equals the amount added.
    while (requests.size() > 1 && (requests.size() > MaxRecordedRequests || recordedBytes > MaxRecordedBytes))
        recordedBytes -= requests.takeFirst().keptBytes();
}

// The lambda holds a copy of the request, as the caller's may be gone by then. With `q` as
// context, the call is dropped if the server is destroyed first.
void KNorvaneDevServer::Private::announce(void (KNorvaneDevServer::*signal)(const KNorvaneDevRequest&),
                                          const KNorvaneDevRequest& request)
{
    // Receivers run on a later turn, never inside the connection's own handling.
    QMetaObject::invokeMethod(
        q, [q = q, signal, request] { emit(q->*signal)(request); }, Qt::QueuedConnection);
}

// The order of steps matters: routing needs the full body, secrets go before anything is stored,
// and the record file gets its line before the body is trimmed for the history.
Answer KNorvaneDevServer::Private::handle(KNorvaneDevRequest& request, int refusal)
{
    request.index = nextIndex++;
    request.time = QDateTime::currentDateTimeUtc();
    request.elapsedMs = clock.elapsed();
    const bool served = request.path == QLatin1String(SingleChannelPath) ||
                        request.path == QLatin1String(MultiChannelPath) ||
                        request.path == QLatin1String(PreRequestPath);
    // Counted before routing, so a POST that ends in a 400, a refusal or a fault counts as well.
    if (request.method == "POST" && served)
        ++postCounts[request.path];

    const Answer answer = route(request, refusal);

    // Done ahead of the record file, the history and the signal, so none of them gets the secrets.
    if (request.path == QLatin1String(TaskCenterPath))
        request.body = redactedTaskCenterBody(request.body);
    recorder.write(request);
    request.trimBody(MaxKeptBodyBytes);
    record(request);
    QString outcome = answer.close  ? QStringLiteral("close")
                      : answer.hang ? QStringLiteral("hang")
                                    : QString::number(answer.status);
    if (answer.delayMs > 0)
        outcome += QStringLiteral(" after %1 ms").arg(answer.delayMs);
    qCInfo(lcNorvaneDev).noquote() << request.method << request.path << request.codes.join(QLatin1Char(','))
                                   << "->" << outcome;
    // The status is not filled in at this point; requestAnswered brings it.
    announce(&KNorvaneDevServer::requestReceived, request);
    return answer;
}

// Checks run from the outside in: refusal, path, method, JSON, codes, query. Faults come last, so
// a malformed request gets its plain error and does not use up a scripted fault.
Answer KNorvaneDevServer::Private::route(KNorvaneDevRequest& request, int refusal)
{
    if (refusal == 413)
        return errorAnswer(413, QStringLiteral("request body over %1 bytes").arg(MaxBodyBytes));
    if (refusal != 0)
        return errorAnswer(refusal, QStringLiteral("a request body needs a Content-Length"));
    if (request.path.startsWith(QLatin1String(CdnPathPrefix)))
        return cdnRoute(request);
    if (request.path.startsWith(QLatin1String(FilesPathPrefix)))
        return filesRoute(request);
    // Any POST is accepted without parsing its body, and no fault applies to this path.
    if (request.path == QLatin1String(TaskCenterPath)) {
        if (request.method != "POST") {
            Answer answer = errorAnswer(405, QStringLiteral("only POST is answered"));
            // HTTP requires a 405 answer to name the permitted methods in Allow.
            answer.headers.append(qMakePair(QByteArrayLiteral("Allow"), QByteArrayLiteral("POST")));
            return answer;
        }
        Answer answer;
        answer.status = 200;
        answer.contentType = kJsonContentType;
        answer.body = QByteArrayLiteral(R"({"result":"ok"})");
        return answer;
    }
    const bool preRequest = request.path == QLatin1String(PreRequestPath);
    if (request.path != QLatin1String(SingleChannelPath) && request.path != QLatin1String(MultiChannelPath) &&
        !preRequest)
        return errorAnswer(404, QStringLiteral("no such path"));
    if (request.method != "POST") {
        Answer answer = errorAnswer(405, QStringLiteral("only POST is answered"));
        answer.headers.append(qMakePair(QByteArrayLiteral("Allow"), QByteArrayLiteral("POST")));
        return answer;
    }

    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(request.body, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        const QString message = QStringLiteral("malformed JSON: %1 at offset %2")
                                    .arg(parseError.errorString())
                                    .arg(parseError.offset);
        qCWarning(lcNorvaneDev).noquote() << request.path << message;
        return errorAnswer(400, message);
    }
    if (!doc.isObject()) {
        qCWarning(lcNorvaneDev).noquote() << request.path << "request body is not a JSON object";
        return errorAnswer(400, QStringLiteral("the request body must be a JSON object"));
    }
    const QJsonValue channelCode = doc.object().value(QLatin1String(kKeyChannelCode));
    // An absent key gives an undefined value, which is not a string, so this covers both cases.
    if (!channelCode.isString()) {
        qCWarning(lcNorvaneDev).noquote() << request.path << "request without a text channel_code";
        return errorAnswer(400, QStringLiteral("channel_code missing or not a string"));
    }

    static const QRegularExpression separators(QStringLiteral("[,;]"));
    QStringList codes;
    // "a, b;;a" splits into "a", " b", "" and "a", which leaves the codes a and b. Dropping
    // repeats keeps an item from being sent twice.
    for (const QString& part : channelCode.toString().split(separators)) {
        const QString code = part.trimmed();
        if (code.isEmpty() || codes.contains(code))
            continue;
        // Codes become file names in the fixture folder, so each must pass before any lookup.
        if (!KNorvaneDevFixtures::isSafeCode(code)) {
            qCWarning(lcNorvaneDev).noquote() << request.path << "refused channel code" << echo(code);
            return errorAnswer(400, QStringLiteral("invalid channel code \"%1\"").arg(echo(code)));
        }
        codes.append(code);
        // Tested inside the loop so that a huge list ends at the first code over the limit;
        // repeats do not count.
        if (codes.size() > MaxCodesPerRequest)
            return errorAnswer(400, QStringLiteral("more than %1 channel codes").arg(MaxCodesPerRequest));
    }
    if (codes.isEmpty())
        return errorAnswer(400, QStringLiteral("channel_code names no code"));
    // Set only once every code has passed, so a request refused above is recorded without codes.
    request.codes = codes;
    if (preRequest && codes != QStringList{QLatin1String(PreRequestCode)})
        return errorAnswer(400, QStringLiteral("the pre-request names only \"%1\"").arg(PreRequestCode));
    // The pre-request must have a correct query. The other two paths may come without one, but one
    // that is given has to be right.
    if (preRequest || !request.query.isEmpty()) {
        const QString wrong = wrongQueryItem(request.query, codes);
        if (!wrong.isEmpty()) {
            qCWarning(lcNorvaneDev).noquote() << request.path << "query refused:" << wrong;
            return errorAnswer(400, wrong);
        }
    }
    // Capturing by reference works because faultedAnswer calls the function before it returns and
    // does not keep it.
    return faultedAnswer(codes, [&](Answer* answer) {
        return preRequest ? preRequestAnswer(answer) : normalAnswer(codes, answer);
    });
}

Answer KNorvaneDevServer::Private::cdnRoute(KNorvaneDevRequest& request)
{
    // The path is not percent-decoded, so a name with '%' fails the check below and gets 404.
    QString name = request.path.mid(int(qstrlen(CdnPathPrefix)));
    if (!name.endsWith(QLatin1String(".json")))
        return errorAnswer(404, QStringLiteral("no such CDN content"));
    // The length of ".json".
    name.chop(5);
    if (!KNorvaneDevFixtures::isSafeCode(name))
        return errorAnswer(404, QStringLiteral("no such CDN content"));
    if (request.method != "GET") {
        Answer answer = errorAnswer(405, QStringLiteral("only GET is answered"));
        answer.headers.append(qMakePair(QByteArrayLiteral("Allow"), QByteArrayLiteral("GET")));
        return answer;
    }
    request.codes = QStringList{name};
    // The prefix keeps a CDN fault apart from that of a channel with the same code, and with the
    // fault suffix added it is also the fault file's path. The history gets the bare name.
    return faultedAnswer({QStringLiteral("cdn/") + name},
                         [&](Answer* answer) { return cdnAnswer(name, answer); });
}

Answer KNorvaneDevServer::Private::filesRoute(KNorvaneDevRequest& request)
{
    const QString path = request.path.mid(int(qstrlen(FilesPathPrefix)));
    // Tested before the method, so a bad path is 404 even for a POST.
    if (!KNorvaneDevFixtures::isSafeFilePath(path))
        return errorAnswer(404, QStringLiteral("no such file"));
    if (request.method != "GET") {
        Answer answer = errorAnswer(405, QStringLiteral("only GET is answered"));
        answer.headers.append(qMakePair(QByteArrayLiteral("Allow"), QByteArrayLiteral("GET")));
        return answer;
    }
    request.codes = QStringList{path};
    // For "a/b.png" the fault file is "files/a/b.png.fault.json".
    return faultedAnswer({QStringLiteral("files/") + path},
                         [&](Answer* answer) { return fileAnswer(path, answer); });
}

// Returns the first problem as text, or an empty string when the query is right.
QString KNorvaneDevServer::Private::wrongQueryItem(const QString& query, const QStringList& codes)
{
    const QUrlQuery items(query);
    if (items.queryItemValue(QStringLiteral("lang")).isEmpty())
        return QStringLiteral("query without lang");
    // An absent platform gives an empty value and fails here too.
    if (items.queryItemValue(QStringLiteral("platform")) != QLatin1String("8"))
        return QStringLiteral("query platform is not 8");
    // Unlike lang, version may be empty; it only has to be present.
    if (!items.hasQueryItem(QStringLiteral("version")))
        return QStringLiteral("query without version");
    // Full decoding turns "%2C" into a comma before the split, so both spellings work.
    const QStringList named = items.queryItemValue(QStringLiteral("codes"), QUrl::FullyDecoded)
                                  .split(QLatin1Char(','), Qt::SkipEmptyParts);
    // Order counts: "b,a" does not match a and b. The comparison is with the list already freed of
    // repeats, so a code repeated in the query differs as well.
    if (named != codes)
        return QStringLiteral("query codes differ from channel_code");
    return QString();
}

Answer KNorvaneDevServer::Private::faultedAnswer(const QStringList& codes,
                                                 const std::function<bool(Answer*)>& normal)
{
    KNorvaneDevFault fault;
    QString faultCode;
    QString error;
    const bool faulted = findFault(codes, &fault, &faultCode, &error);
    // findFault returns false both for no fault and for a bad script; only the error text tells
    // them apart.
    if (!error.isEmpty()) {
        qCWarning(lcNorvaneDev).noquote() << "bad fault script:" << error;
        return errorAnswer(500, QStringLiteral("bad fault script: %1").arg(error));
    }

    Answer answer;
    // Without a scripted body, status 0 or 204 keeps the normal body, while 503 does not.
    const bool keepsNormalBody =
        !fault.hasBody && (fault.status == 0 || (fault.status >= 200 && fault.status < 300));
    // The normal answer is not built when it would be thrown away, so a 503, a close or a hang
    // works even with a broken or absent fixture.
    if (!faulted || (keepsNormalBody && !fault.close && !fault.hang)) {
        // An error from the fixtures goes out unchanged, without the fault's status, headers or
        // delay, though the fault's use has been counted.
        if (!normal(&answer))
            return answer;
    }
    if (!faulted)
        return answer;

    if (fault.status != 0)
        answer.status = fault.status;
    if (fault.hasBody) {
        answer.body = fault.body;
        answer.contentType = fault.contentType;
    } else if (!keepsNormalBody) {
        answer.body.clear();
    }
    answer.headers += fault.headers;
    answer.delayMs = fault.delayMs;
    answer.close = fault.close;
    // Clearing hang here leaves at most one of the two set for the connection and the log.
    answer.hang = fault.hang && !fault.close;
    return answer;
}

bool KNorvaneDevServer::Private::preRequestAnswer(Answer* answer)
{
    QJsonArray data;
    QString error;
    // An absent file is no error: `data` stays empty and the answer is a normal one with an empty
    // list.
    if (fixtures.preRequestItems(&data, &error) == KNorvaneDevFixtures::Lookup::Broken) {
        qCWarning(lcNorvaneDev).noquote() << "broken fixture:" << error;
        *answer = errorAnswer(500, QStringLiteral("broken fixture: %1").arg(error));
        return false;
    }
    *answer = dataAnswer(data);
    return true;
}

bool KNorvaneDevServer::Private::cdnAnswer(const QString& name, Answer* answer)
{
    QByteArray content;
    QString error;
    switch (fixtures.cdnContent(name, &content, &error)) {
    case KNorvaneDevFixtures::Lookup::Found:
        answer->status = 200;
        answer->contentType = kJsonContentType;
        // Sent as the file has it, without the code, msg and data wrapper of the channel answers.
        answer->body = content;
        return true;
    case KNorvaneDevFixtures::Lookup::Missing:
        *answer = errorAnswer(404, QStringLiteral("no such CDN content"));
        return false;
    case KNorvaneDevFixtures::Lookup::Broken:
        break;
    }
    qCWarning(lcNorvaneDev).noquote() << "broken fixture:" << error;
    *answer = errorAnswer(500, QStringLiteral("broken fixture: %1").arg(error));
    return false;
}

bool KNorvaneDevServer::Private::fileAnswer(const QString& path, Answer* answer)
{
    QByteArray content;
    QString error;
    switch (fixtures.fileContent(path, &content, &error)) {
    case KNorvaneDevFixtures::Lookup::Found:
        answer->status = 200;
        answer->contentType = contentTypeOf(path);
        answer->body = content;
        return true;
    case KNorvaneDevFixtures::Lookup::Missing:
        *answer = errorAnswer(404, QStringLiteral("no such file"));
        return false;
    case KNorvaneDevFixtures::Lookup::Broken:
        break;
    }
    qCWarning(lcNorvaneDev).noquote() << "unreadable file:" << error;
    *answer = errorAnswer(500, QStringLiteral("unreadable file: %1").arg(error));
    return false;
}

// The first code with a fault still in force decides; later codes are not looked at, so their
// counts stay.
bool KNorvaneDevServer::Private::findFault(const QStringList& codes, KNorvaneDevFault* fault,
                                           QString* faultCode, QString* error)
{
    for (const QString& code : codes) {
        auto scripted = faults.find(code);
        if (scripted != faults.end()) {
            ScriptedFault& s = scripted.value();
            if (s.fault.times < 0 || s.used < s.fault.times) {
                // isValid clears *error when the fault is good, and faultedAnswer reads that as no
                // problem.
                if (!s.fault.isValid(error)) {
                    *error = QStringLiteral("fault of %1: %2").arg(code, *error);
                    return false;
                }
                ++s.used;
                *fault = s.fault;
                *faultCode = code;
                return true;
            }
            // A used-up fault still hides the code's fault file until clearFault removes the
            // entry.
            continue;
        }
        switch (fixtures.takeFault(code, fault, error)) {
        case KNorvaneDevFixtures::Lookup::Found:
            *faultCode = code;
            return true;
        case KNorvaneDevFixtures::Lookup::Broken:
            return false;
        case KNorvaneDevFixtures::Lookup::Missing:
            break;
        }
    }
    return false;
}

// Items follow the order of the codes, and a code without a file is left out: asking for a and b
// with only b present gives one item. One broken file fails the whole answer.
bool KNorvaneDevServer::Private::normalAnswer(const QStringList& codes, Answer* answer)
{
    QJsonArray data;
    for (const QString& code : codes) {
        QJsonObject item;
        QString error;
        switch (fixtures.item(code, &item, &error)) {
        case KNorvaneDevFixtures::Lookup::Found:
            data.append(item);
            break;
        case KNorvaneDevFixtures::Lookup::Missing:
            break;
        case KNorvaneDevFixtures::Lookup::Broken:
            qCWarning(lcNorvaneDev).noquote() << "broken fixture:" << error;
            *answer = errorAnswer(500, QStringLiteral("broken fixture: %1").arg(error));
            return false;
        }
    }
    *answer = dataAnswer(data);
    return true;
}

void KNorvaneDevServer::Private::onAnswered(const KNorvaneDevRequest& request)
{
    if (!requests.isEmpty()) {
        // Indexes run without gaps, so the distance from the first is the position: with 40 first,
        // request 43 is at 3. A request already dropped gives a negative number and is skipped.
        const int position = request.index - requests.first().index;
        if (position >= 0 && position < requests.size() && requests[position].index == request.index)
            requests[position].status = request.status;
    }
    // Sent even when the history no longer holds the request.
    announce(&KNorvaneDevServer::requestAnswered, request);
}
