/*
 * Runs a dev server inside the test process and talks to it over loopback as a client would.
 * SetUp() makes the temporary fixture folder before the server listens, and tests may write or
 * change fixtures while it runs. Most requests pass through startPost() and wait(), which turns a
 * reply into a plain HttpResult, while sendRaw() sends bytes that Qt's client would not produce.
 * Replies finish through the event loop, so waiting goes through waitUntil() instead of blocking.
 */
#include "devservertest.h"

#include "support/eventloop.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkProxy>
#include <QNetworkRequest>
#include <QTcpSocket>

// Header names are compared without case and the first match wins. An absent header gives the same
// empty value as one sent empty.
QByteArray HttpResult::header(const QByteArray& name) const
{
    for (const auto& h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return QByteArray();
}

QJsonObject HttpResult::json() const
{
    // A body that is not JSON, or whose root is not an object, gives an empty object, so later
    // lookups read defaults instead of failing.
    return QJsonDocument::fromJson(body).object();
}

QStringList HttpResult::dataCodes() const
{
    QStringList codes;
    // An entry without a code adds an empty string, so it still shows up in a comparison of lists.
    for (const QJsonValue& v : json().value(QStringLiteral("data")).toArray())
        codes << v.toObject().value(QStringLiteral("channel_code")).toString();
    return codes;
}

void DevServerTest::SetUp()
{
    AmbrelTest::SetUp();
    ASSERT_TRUE(m_dir.isValid());
    m_fixtures = m_dir.filePath(QStringLiteral("fixtures"));
    ASSERT_TRUE(QDir().mkpath(m_fixtures));
    m_server.setFixturesFolder(m_fixtures);
    // Port 0 lets the system choose, so tests running at the same time don't compete for a port.
    // Requests take the chosen one from url() or port().
    ASSERT_TRUE(m_server.listen(0)) << m_server.errorString().toStdString();
    // A proxy configured on the machine must not get the loopback requests.
    m_nam.setProxy(QNetworkProxy::NoProxy);
}

void DevServerTest::TearDown()
{
    m_server.close();
    AmbrelTest::TearDown();
}

QString DevServerTest::fixturePath(const QString& name) const
{
    return QDir(m_fixtures).filePath(name);
}

// Truncating lets a test replace a fixture with a shorter one. The file is closed on return, which
// flushes it before the next request is sent.
void DevServerTest::writeFile(const QString& name, const QByteArray& content) const
{
    QFile file(fixturePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(content), content.size());
}

QJsonObject DevServerTest::item(const QString& code, const QJsonObject& extra)
{
    QJsonObject element{{QStringLiteral("type"), QStringLiteral("toast")},
                        {QStringLiteral("rec_id"), QStringLiteral("r-") + code}};
    QJsonObject result{{QStringLiteral("channel_code"), code},
                       {QStringLiteral("mk_key"), QStringLiteral("mk-") + code},
                       {QStringLiteral("config"),
                        QJsonObject{{QStringLiteral("material"),
                                     QJsonArray{QJsonObject{{QStringLiteral("id"), 1},
                                                            {QStringLiteral("element"), element}}}}}}};
    // insert() replaces an existing key, so extra can override a default such as "mk_key" as well
    // as add new fields.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        result.insert(it.key(), it.value());
    return result;
}

void DevServerTest::writeItem(const QString& code, const QJsonObject& extra) const
{
    writeFile(code + QStringLiteral(".json"), QJsonDocument(item(code, extra)).toJson());
}

QNetworkReply* DevServerTest::startPost(const QString& path, const QByteArray& body,
                                        const QList<QNetworkReply::RawHeaderPair>& headers)
{
    QUrl url = m_server.url();
    const int question = path.indexOf(QLatin1Char('?'));
    // setPath() would encode a question mark as part of the path, so the query is split off. For
    // "/a?b=1" question is 2, the path is "/a" and the query "b=1". Without a question mark,
    // left(-1) returns the whole string.
    url.setPath(path.left(question));
    if (question >= 0)
        url.setQuery(path.mid(question + 1));
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    // Set after the default content type, so a test can replace that too.
    for (const auto& h : headers)
        request.setRawHeader(h.first, h.second);
    return m_nam.post(request, body);
}

// Takes over the reply, which must not be used after this call. On a timeout finished stays false
// and the other fields keep their defaults, including NoError, so a test has to look at finished
// as well.
HttpResult DevServerTest::wait(QNetworkReply* reply, int timeoutMs)
{
    HttpResult result;
    // A reply that has already finished won't send the signal again, so its state is read first.
    bool done = reply->isFinished();
    QObject::connect(reply, &QNetworkReply::finished, [&done] { done = true; });
    testsupport::waitUntil([&done] { return done; }, timeoutMs);
    result.finished = done;
    if (done) {
        result.error = reply->error();
        // Without an HTTP answer the attribute is invalid and reads as 0.
        result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        result.body = reply->readAll();
        result.headers = reply->rawHeaderPairs();
    }
    // Ends a request that timed out while done still exists, because the connected lambda refers
    // to that local variable. The result was filled in before, so the abort doesn't change it.
    reply->abort();
    reply->deleteLater();
    return result;
}

HttpResult DevServerTest::post(const QString& path, const QByteArray& body,
                               const QList<QNetworkReply::RawHeaderPair>& headers)
{
    return wait(startPost(path, body, headers));
}

HttpResult DevServerTest::postCodes(const QString& codes, const QString& path)
{
    const QJsonObject body{{QStringLiteral("channel_code"), codes},
                           {QStringLiteral("platform"), 8},
                           {QStringLiteral("market_version"), QStringLiteral("new_privilege")}};
    return post(path, QJsonDocument(body).toJson(QJsonDocument::Compact));
}

HttpResult DevServerTest::get(const QString& path)
{
    QUrl url = m_server.url();
    url.setPath(path);
    return wait(m_nam.get(QNetworkRequest(url)));
}

QByteArray DevServerTest::sendRaw(const QByteArray& bytes, bool closeAfterWrite)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, m_server.port());
    if (!testsupport::waitUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; }))
        return QByteArray();
    socket.write(bytes);
    if (closeAfterWrite) {
        // Everything must be handed to the system before the connection is closed. The answer is
        // not read in this mode.
        testsupport::waitUntil([&] { return socket.bytesToWrite() == 0; });
        socket.disconnectFromHost();
        return QByteArray();
    }
    QByteArray answer;
    testsupport::waitUntil(
        [&] {
            // The condition also collects data while it waits. If the server doesn't close the
            // connection, the wait ends after ten seconds with what has arrived so far.
            answer += socket.readAll();
            return socket.state() == QAbstractSocket::UnconnectedState;
        },
        10000);
    // Picks up bytes that came in together with the close.
    answer += socket.readAll();
    return answer;
}
