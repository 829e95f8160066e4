// Answers from the fixture folder: the envelope, several codes, missing codes, re-reading.

#include "devservertest.h"

#include "support/eventloop.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>

using testsupport::waitUntil;

namespace {

const QString kSingle = QLatin1String(KNorvaneDevServer::SingleChannelPath);
const QString kMulti = QLatin1String(KNorvaneDevServer::MultiChannelPath);

class DevServerAnswer : public DevServerTest
{
protected:
    // The object is const, so operator[] reads without inserting. A missing step gives an
    // undefined value, and the result is then an empty string instead of a crash.
    QString firstName(const HttpResult& r)
    {
        const QJsonObject root = r.json();
        return root["data"][0]["name"].toString();
    }
};

TEST_F(DevServerAnswer, SingleCodeGetsItsItemAsTheServiceSendsIt)
{
    // These fields are not among those item() writes by itself, so they show that the server
    // passes on what the fixture holds.
    const QJsonObject extra{{QStringLiteral("max_age_sec"), 300}, {QStringLiteral("id"), 11}};
    writeItem(QStringLiteral("CHA001"), extra);

    const HttpResult r = postCodes(QStringLiteral("CHA001"));

    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.header("Content-Type"), "application/json");
    const QJsonObject root = r.json();
    // The default of -1 matters: toInt() without it gives 0 for a missing "code", which is also
    // the value for success.
    EXPECT_EQ(root.value(QStringLiteral("code")).toInt(-1), 0);
    EXPECT_EQ(root.value(QStringLiteral("msg")).toString(), QStringLiteral("ok"));
    // Compares the whole array, so a field that was added, dropped or changed fails. The order of
    // keys in the object doesn't matter.
    EXPECT_EQ(root.value(QStringLiteral("data")).toArray(),
              QJsonArray{item(QStringLiteral("CHA001"), extra)});
}

// One list of codes sent to one path, with the codes expected back in the order of the answer.
struct CodesCase
{
    const char* name;
    const char* codes;
    const char* path;
    QStringList expected;
};

void PrintTo(const CodesCase& c, std::ostream* os)
{
    *os << c.name;
}

class DevServerCodes : public DevServerTest, public ::testing::WithParamInterface<CodesCase>
{
};

TEST_P(DevServerCodes, AnswerHoldsTheExistingItemsInRequestOrder)
{
    // Only these two codes have a fixture. The NOSUCH codes in the cases have none.
    writeItem(QStringLiteral("CHA001"));
    writeItem(QStringLiteral("CHB002"));

    const HttpResult r =
        postCodes(QString::fromLatin1(GetParam().codes), QString::fromLatin1(GetParam().path));

    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.json().value(QStringLiteral("code")).toInt(-1), 0);
    // dataCodes() also gives an empty list when "data" is absent, so the cases that expect nothing
    // need this check to prove that an empty array was sent.
    EXPECT_TRUE(r.json().value(QStringLiteral("data")).isArray());
    EXPECT_EQ(r.dataCodes(), GetParam().expected);
}

// Both separators are tried on the single path. A repeated code gives one item, an empty part
// gives none, and a request with no known code still succeeds with an empty array. For example
// "CHA001,NOSUCH9,CHB002" gives CHA001 and CHB002.
INSTANTIATE_TEST_SUITE_P(
    Cases, DevServerCodes,
    ::testing::Values(
        CodesCase{"TwoOnMulti", "CHA001,CHB002", KNorvaneDevServer::MultiChannelPath, {"CHA001", "CHB002"}},
        CodesCase{
            "ReversedOrder", "CHB002,CHA001", KNorvaneDevServer::MultiChannelPath, {"CHB002", "CHA001"}},
        CodesCase{"MissingOneLeftOut",
                  "CHA001,NOSUCH9,CHB002",
                  KNorvaneDevServer::MultiChannelPath,
                  {"CHA001", "CHB002"}},
        CodesCase{
            "SemicolonOnSingle", "CHA001;CHB002", KNorvaneDevServer::SingleChannelPath, {"CHA001", "CHB002"}},
        CodesCase{
            "CommaOnSingle", "CHA001,CHB002", KNorvaneDevServer::SingleChannelPath, {"CHA001", "CHB002"}},
        CodesCase{"TrailingEmptyPart", "CHA001,", KNorvaneDevServer::MultiChannelPath, {"CHA001"}},
        CodesCase{"RepeatedOnce", "CHA001,CHA001", KNorvaneDevServer::MultiChannelPath, {"CHA001"}},
        CodesCase{"OnlyMissing", "NOSUCH9", KNorvaneDevServer::SingleChannelPath, {}},
        CodesCase{"AllMissing", "NOSUCH8,NOSUCH9", KNorvaneDevServer::MultiChannelPath, {}}),
    [](const ::testing::TestParamInfo<CodesCase>& info) { return std::string(info.param.name); });

// The same server runs throughout, so content kept from an earlier request would show up as
// "first" in the second answer or as an item after the file is gone.
TEST_F(DevServerAnswer, FixturesAreReadOnEveryRequest)
{
    writeItem(QStringLiteral("CHA001"), {{QStringLiteral("name"), QStringLiteral("first")}});
    EXPECT_EQ(firstName(postCodes(QStringLiteral("CHA001"))), QStringLiteral("first"));

    writeItem(QStringLiteral("CHA001"), {{QStringLiteral("name"), QStringLiteral("second")}});
    EXPECT_EQ(firstName(postCodes(QStringLiteral("CHA001"))), QStringLiteral("second"));

    ASSERT_TRUE(QFile::remove(fixturePath(QStringLiteral("CHA001.json"))));
    EXPECT_EQ(postCodes(QStringLiteral("CHA001")).dataCodes(), QStringList());
}

TEST_F(DevServerAnswer, BrokenFixtureGivesAJsonErrorAndTheServerGoesOn)
{
    // Two kinds of damage: text that ends in the middle of an object, and valid JSON whose root is
    // an array instead of an object.
    writeFile(QStringLiteral("CHA001.json"), "{\"channel_code\": \"CHA001\", ");
    writeFile(QStringLiteral("CHB002.json"), "[1, 2]");

    for (const char* code : {"CHA001", "CHB002"}) {
        const HttpResult broken = postCodes(QString::fromLatin1(code));
        // A damaged fixture is an error, unlike a missing one, which is left out of an answer with
        // status 200.
        EXPECT_EQ(broken.status, 500) << code;
        EXPECT_EQ(broken.json().value(QStringLiteral("code")).toInt(), 500) << code;
        EXPECT_TRUE(broken.json().value(QStringLiteral("msg")).toString().contains(QString::fromLatin1(code)))
            << code;
    }

    // Rewriting the file is enough to recover. The earlier failure leaves nothing behind in the
    // server.
    writeItem(QStringLiteral("CHA001"));
    EXPECT_EQ(postCodes(QStringLiteral("CHA001")).dataCodes(), QStringList{QStringLiteral("CHA001")});
}

TEST_F(DevServerAnswer, WithoutFixtureFolderEveryCodeIsMissing)
{
    // Replaces the folder given in SetUp() by none at all. That counts as missing fixtures, not as
    // an error.
    m_server.setFixturesFolder(QString());
    const HttpResult r = postCodes(QStringLiteral("CHA001"));
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.json().value(QStringLiteral("data")).toArray(), QJsonArray());
}

TEST_F(DevServerAnswer, RequestsAreKeptCountedAndAnnounced)
{
    writeItem(QStringLiteral("CHA001"));
    // The spies have to exist before the first request, because they record only signals sent
    // after they are made.
    QSignalSpy received(&m_server, &KNorvaneDevServer::requestReceived);
    QSignalSpy answered(&m_server, &KNorvaneDevServer::requestAnswered);
    // Written by hand instead of through postCodes(), so that the stored body can be compared byte
    // for byte. CHB002 has no fixture, but is still expected among the request's codes.
    const QByteArray body = R"({"channel_code":"CHA001,CHB002","rmsp":"src_1_mc_hd"})";

    post(kMulti, body, {{"X-Test", "yes"}});
    postCodes(QStringLiteral("CHA001"));
    postCodes(QStringLiteral("CHA001"));
    get(kSingle);
    // Waits for the signals as well as the answers, so the test doesn't depend on whether the
    // client or the signal comes first.
    ASSERT_TRUE(waitUntil([&] { return answered.count() == 4; }));

    EXPECT_EQ(m_server.postCount(kMulti), 1);
    EXPECT_EQ(m_server.postCount(kSingle), 2);
    // One post to the multi path and two to the single path make 3. The GET is kept as a request
    // but not counted here.
    EXPECT_EQ(m_server.postCount(), 3);
    // Kept in a local list, so the reference taken from it stays valid during the checks.
    const QList<KNorvaneDevRequest> requests = m_server.requests();
    ASSERT_EQ(requests.size(), 4);
    const KNorvaneDevRequest& first = requests[0];
    EXPECT_EQ(first.index, 0);
    EXPECT_EQ(first.method, "POST");
    EXPECT_EQ(first.path, kMulti);
    EXPECT_EQ(first.body, body);
    EXPECT_EQ(first.json().value(QStringLiteral("rmsp")).toString(), QStringLiteral("src_1_mc_hd"));
    // Sent as "X-Test" and found as "x-test": the lookup ignores case.
    EXPECT_EQ(first.header("x-test"), "yes");
    EXPECT_EQ(first.header("content-type"), "application/json");
    EXPECT_EQ(first.codes, (QStringList{QStringLiteral("CHA001"), QStringLiteral("CHB002")}));
    EXPECT_EQ(first.status, 200);
    EXPECT_EQ(requests[3].method, "GET");
    // A refused method is still recorded, with the status it was answered with.
    EXPECT_EQ(requests[3].status, 405);

    ASSERT_EQ(received.count(), 4);
    // The spy stores arguments as QVariant, so the request is taken out by type. Entry 0 in both
    // spies is the first post.
    EXPECT_EQ(received[0][0].value<KNorvaneDevRequest>().path, kMulti);
    EXPECT_EQ(answered[0][0].value<KNorvaneDevRequest>().status, 200);

    m_server.clearRequests();
    EXPECT_EQ(m_server.postCount(), 0);
    EXPECT_TRUE(m_server.requests().isEmpty());
}

TEST_F(DevServerAnswer, BundledFixturesAreConfigurations)
{
    const QString samples = QStringLiteral(NORVANE_DEVSERVER_FIXTURES_DIR);
    m_server.setFixturesFolder(samples);
    QStringList codes;
    // Sorted by name, which fixes the order of the request and lets the answer be compared with
    // the same list. Fault scripts are not channels either, and chopped(5) takes off ".json", so
    // "CHA001.json" becomes "CHA001".
    for (const QString& file : QDir(samples).entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
        // The pre-request's list is not a channel.
        if (!file.endsWith(QLatin1String(".fault.json")) && file != QLatin1String("preqeust.json"))
            codes << file.chopped(5);
    }
    // With a wrong or empty folder the list would be empty and the comparisons below would prove
    // nothing.
    ASSERT_GE(codes.size(), 5);

    const HttpResult r = postCodes(codes.join(QLatin1Char(',')), kMulti);

    ASSERT_EQ(r.status, 200);
    EXPECT_EQ(r.dataCodes(), codes);
    QStringList types;
    for (const QJsonValue& v : r.json().value(QStringLiteral("data")).toArray()) {
        const QJsonObject entry = v.toObject();
        EXPECT_FALSE(entry.value(QStringLiteral("mk_key")).toString().isEmpty());
        const QJsonObject element = entry["config"]["material"][0]["element"].toObject();
        // A notice's element is the notice itself, typed by number.
        if (element.value(QStringLiteral("type")).isDouble()) {
            EXPECT_FALSE(element.value(QStringLiteral("title")).toString().isEmpty());
            continue;
        }
        const QString type = element.value(QStringLiteral("type")).toString();
        // The type is also the key of the element's content: an element of type "toast" has an
        // object under "toast".
        EXPECT_TRUE(element.value(type).isObject()) << type.toStdString();
        EXPECT_FALSE(element.value(QStringLiteral("rec_id")).toString().isEmpty());
        types << type;
    }
    // Makes sure the samples cover these three kinds, since the loop alone would also pass with
    // nothing but notices.
    for (const char* type : {"dialog", "toast", "text_link"})
        EXPECT_TRUE(types.contains(QLatin1String(type))) << type;
}

} // namespace
