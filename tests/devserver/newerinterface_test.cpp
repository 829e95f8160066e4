// The newer client's interface: checked query items, the pre-request's fetch
// address, CDN content with the server's own address in fixture texts, and
// fault scripts on every path.

#include "devservertest.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

// Posts requests whose query string repeats items of the JSON body, and fetches content below
// "cdn/" that an answer points to. query() and bodyFor() build the two halves of a request and
// must be given the same codes for it to be accepted. SetUp adds the cdn folder, and the tests
// write their items, lists and fault scripts before the requests that need them. A request can use
// up a fault, so the order of calls within a test matters.
const QString kSingle = QLatin1String(KNorvaneDevServer::SingleChannelPath);
const QString kFetch = QLatin1String(KNorvaneDevServer::PreRequestPath);

// The platform is a number here and text in the query, so a match has to hold across the two
// types.
QByteArray bodyFor(const QString& codes)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("channel_code"), codes},
                                     {QStringLiteral("platform"), 8},
                                     {QStringLiteral("market_version"), QStringLiteral("new_privilege")}})
        .toJson(QJsonDocument::Compact);
}

// The default platform agrees with bodyFor(). For "CHA001" the result is
// "?lang=zh-CN&platform=8&version=12.1&codes=CHA001".
QString query(const QString& codes, const QString& platform = QStringLiteral("8"))
{
    return QStringLiteral("?lang=zh-CN&platform=%1&version=12.1&codes=%2").arg(platform, codes);
}

class DevServerNewer : public DevServerTest
{
protected:
    void SetUp() override
    {
        DevServerTest::SetUp();
        ASSERT_TRUE(QDir(m_fixtures).mkpath(QStringLiteral("cdn")));
    }
};

TEST_F(DevServerNewer, QueryItemsMustAgreeWithTheBody)
{
    writeItem(QStringLiteral("CHA001"));
    writeItem(QStringLiteral("CHB001"));
    const struct
    {
        const char* name;
        QString query;
        int status;
    } cases[] = {
        {"agrees", query(QStringLiteral("CHA001,CHB001")), 200},
        {"other codes", query(QStringLiteral("CHA001")), 400},
        {"other platform", query(QStringLiteral("CHA001,CHB001"), QStringLiteral("2")), 400},
        {"no lang", QStringLiteral("?platform=8&version=1&codes=CHA001,CHB001"), 400},
        {"no version", QStringLiteral("?lang=en&platform=8&codes=CHA001,CHB001"), 400},
        {"older client, no query", QString(), 200},
    };
    // The body stays the same, so only the query decides. With no query at all the request is
    // accepted, while a query that lacks lang or version is refused.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const HttpResult r = post(kSingle + c.query, bodyFor(QStringLiteral("CHA001,CHB001")));
        EXPECT_EQ(r.status, c.status);
        if (c.status == 200)
            EXPECT_EQ(r.dataCodes(), QStringList({"CHA001", "CHB001"}));
    }
    const QList<KNorvaneDevRequest> recorded = m_server.requests();
    // Refused requests are recorded too, hence all six.
    ASSERT_EQ(recorded.size(), 6);
    EXPECT_EQ(recorded.first().query, query(QStringLiteral("CHA001,CHB001")).mid(1));
}

TEST_F(DevServerNewer, PreRequestIsAnsweredWithItsListedItems)
{
    writeItem(QStringLiteral("CHA001"));
    writeItem(QStringLiteral("CHB001"));
    // An entry is the code of an item or a whole item. The answer keeps the order of the list and
    // drops the code that has no item, so four entries give three.
    writeFile(QStringLiteral("preqeust.json"),
              R"(["CHB001", "MISSING", {"channel_code": "INLINE", "max_age_sec": 60}, "CHA001"])");

    const HttpResult r = post(kFetch + query(QStringLiteral("preqeust")), bodyFor(QStringLiteral("preqeust")));
    ASSERT_EQ(r.status, 200);
    EXPECT_EQ(r.dataCodes(), QStringList({"CHB001", "INLINE", "CHA001"}));

    EXPECT_EQ(post(kFetch + query(QStringLiteral("CHA001")), bodyFor(QStringLiteral("CHA001"))).status, 400);
    // Rewriting the file while the server runs takes effect on the next request; an object in
    // place of a list is answered as a server error.
    writeFile(QStringLiteral("preqeust.json"), R"({"not": "a list"})");
    EXPECT_EQ(post(kFetch + query(QStringLiteral("preqeust")), bodyFor(QStringLiteral("preqeust"))).status, 500);
    EXPECT_EQ(m_server.postCount(kFetch), 3);
}

TEST_F(DevServerNewer, CdnContentIsServedAndFixturesPointAtTheServerItself)
{
    writeItem(QStringLiteral("CHC001"),
              QJsonObject{{QStringLiteral("cdn_url"), QStringLiteral("${SERVER}/cdn/CHC001.json")}});
    // Unlike a file below "files/", this text has its placeholder replaced.
    writeFile(QStringLiteral("cdn/CHC001.json"), R"({"from_cdn": true, "id": "m9", "home": "${SERVER}"})");

    const HttpResult answer = post(kSingle + query(QStringLiteral("CHC001")), bodyFor(QStringLiteral("CHC001")));
    ASSERT_EQ(answer.status, 200);
    const QString cdnUrl = answer.json().value("data").toArray().first().toObject().value("cdn_url").toString();
    EXPECT_EQ(cdnUrl, m_server.url().toString() + QStringLiteral("/cdn/CHC001.json"));

    const HttpResult content = get(QUrl(cdnUrl).path());
    ASSERT_EQ(content.status, 200);
    EXPECT_EQ(content.header("Content-Type"), "application/json");
    EXPECT_EQ(content.json().value(QStringLiteral("home")).toString(), m_server.url().toString());
    EXPECT_EQ(get(QStringLiteral("/cdn/NONE.json")).status, 404);
    EXPECT_EQ(get(QStringLiteral("/cdn/../CHC001.json")).status, 404);
    EXPECT_EQ(post(QStringLiteral("/cdn/CHC001.json"), "{}").status, 405);
}

TEST_F(DevServerNewer, FaultScriptsApplyToThePreRequestAndToCdnContent)
{
    writeFile(QStringLiteral("preqeust.json"), R"([])");
    // The script's name drops ".json" from the list's name. It gives no "times", and the second
    // request below is already answered normally.
    writeFile(QStringLiteral("preqeust.fault.json"), R"({"status": 429, "headers": {"Retry-After": "2"}})");
    writeFile(QStringLiteral("cdn/CHC001.json"), R"({"from_cdn": true})");
    writeFile(QStringLiteral("cdn/CHC001.fault.json"), R"({"status": 503, "times": 1})");

    const HttpResult limited = post(kFetch + query(QStringLiteral("preqeust")), bodyFor(QStringLiteral("preqeust")));
    EXPECT_EQ(limited.status, 429);
    EXPECT_EQ(limited.header("Retry-After"), "2");
    EXPECT_EQ(post(kFetch + query(QStringLiteral("preqeust")), bodyFor(QStringLiteral("preqeust"))).status, 200);

    EXPECT_EQ(get(QStringLiteral("/cdn/CHC001.json")).status, 503);
    EXPECT_EQ(get(QStringLiteral("/cdn/CHC001.json")).status, 200);

    KNorvaneDevFault hung = KNorvaneDevFault::httpStatus(500);
    // The key has no extension, like the name of the script. Despite its name, the fault is a
    // plain answer with status 500.
    m_server.setFault(QStringLiteral("cdn/CHC001"), hung);
    EXPECT_EQ(get(QStringLiteral("/cdn/CHC001.json")).status, 500);
}

} // namespace
