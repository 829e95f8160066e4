// Bad and hostile input: unsafe codes, oversized bodies, malformed JSON and HTTP, clients leaving early.

#include "devservertest.h"

#include "support/eventloop.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTcpServer>

using testsupport::waitUntil;

namespace {

// Sends requests that the server must refuse, checks the form of the refusal and, in several
// tests, that a good request is still answered afterwards. Bad codes and bad JSON go through the
// HTTP client, while broken HTTP is sent as raw bytes with sendRaw(). Three tables of cases feed
// one parameterized test each, so a case can be added by extending its table. Limits on codes and
// body size are tried from both sides, at the last allowed value and one above.
const QString kSingle = QLatin1String(KNorvaneDevServer::SingleChannelPath);
// Written into the file outside and searched for in the answer, so finding it would mean that the
// file was read.
const char kSecretMarker[] = "outside-the-fixture-folder";

// The name must be unique within the table and hold only letters and digits, as it becomes part of
// the test's name.
struct CodeCase
{
    const char* name;
    QString codes;
};

void PrintTo(const CodeCase& c, std::ostream* os)
{
    *os << c.name;
}

class DevServerUnsafeCode : public DevServerTest, public ::testing::WithParamInterface<CodeCase>
{
};

TEST_P(DevServerUnsafeCode, IsRefusedWithoutTouchingFiles)
{
    // A readable item one level above the fixture folder, and one two levels above.
    QFile outside(m_dir.filePath(QStringLiteral("secret.json")));
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    outside.write(QByteArray("{\"channel_code\":\"") + kSecretMarker + "\"}");
    // Closing writes out the buffer, so the file is complete before the request is sent.
    outside.close();
    // Gives the good half of "CHA001,../secret" something to return, so that a partial answer
    // would be possible.
    writeItem(QStringLiteral("CHA001"));

    const HttpResult r = postCodes(GetParam().codes);

    EXPECT_EQ(r.status, 400);
    EXPECT_EQ(r.json().value(QStringLiteral("code")).toInt(), 400);
    EXPECT_TRUE(
        r.json().value(QStringLiteral("msg")).toString().startsWith(QStringLiteral("invalid channel code")))
        << r.body.toStdString();
    EXPECT_FALSE(r.body.contains(kSecretMarker));
    EXPECT_FALSE(r.body.contains("r-CHA001")); // no partial answer either
}

// Codes lead to file names, hence the path parts, and "CHA001.fault" would lead to a fault script.
// The last case splits at the comma into one good and one bad code, and the bad one has the whole
// request refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, DevServerUnsafeCode,
    ::testing::Values(CodeCase{"ParentFolder", QStringLiteral("../secret")},
                      CodeCase{"DotDot", QStringLiteral("..")},
                      CodeCase{"DotDotInside", QStringLiteral("a..b")},
                      CodeCase{"Slash", QStringLiteral("sub/CHA001")},
                      CodeCase{"Backslash", QStringLiteral("..\\secret")},
                      CodeCase{"AbsolutePath", QStringLiteral("/etc/passwd")},
                      CodeCase{"FaultFileName", QStringLiteral("CHA001.fault")},
                      CodeCase{"PercentEncoded", QStringLiteral("%2e%2e%2fsecret")},
                      CodeCase{"InnerBlank", QStringLiteral("CHA 001")},
                      CodeCase{"NulCharacter", QStringLiteral("CHA001") + QChar(0) + QStringLiteral("x")},
                      CodeCase{"NonAscii", QStringLiteral("CH\u00c4001")},
                      CodeCase{"TooLong", QString(129, QLatin1Char('A'))},
                      CodeCase{"BadAmongGood", QStringLiteral("CHA001,../secret")}),
    [](const ::testing::TestParamInfo<CodeCase>& info) { return std::string(info.param.name); });

class DevServerSafety : public DevServerTest
{
};

TEST_F(DevServerSafety, TooManyCodesAreRefused)
{
    QStringList codes;
    // Runs up to and including the limit, which gives one code too many; taking the last one off
    // leaves exactly the limit.
    for (int i = 0; i <= KNorvaneDevServer::MaxCodesPerRequest; ++i)
        codes << QStringLiteral("C%1").arg(i);
    EXPECT_EQ(postCodes(codes.join(QLatin1Char(','))).status, 400);
    codes.removeLast();
    // None of these codes has an item, and the answer is still 200.
    EXPECT_EQ(postCodes(codes.join(QLatin1Char(','))).status, 200);
}

// Pads the body to exactly size bytes: 32 bytes of start and 2 of end leave 66 of padding for a
// size of 100. The size must be at least 34.
QByteArray bodyOfSize(qint64 size)
{
    QByteArray body = R"({"channel_code":"CHA001","pad":")";
    const QByteArray tail = "\"}";
    body += QByteArray(size - body.size() - tail.size(), 'x') + tail;
    return body;
}

TEST_F(DevServerSafety, BodyLimitIsInclusive)
{
    writeItem(QStringLiteral("CHA001"));

    const HttpResult atLimit = post(kSingle, bodyOfSize(KNorvaneDevServer::MaxBodyBytes));
    EXPECT_EQ(atLimit.status, 200);
    EXPECT_EQ(atLimit.dataCodes(), QStringList{QStringLiteral("CHA001")});

    const HttpResult over = post(kSingle, bodyOfSize(KNorvaneDevServer::MaxBodyBytes + 1));
    EXPECT_EQ(over.status, 413);
    EXPECT_EQ(over.json().value(QStringLiteral("code")).toInt(), 413);

    // The refused request is still counted and kept, without its body.
    EXPECT_EQ(m_server.postCount(kSingle), 2);
    EXPECT_TRUE(m_server.requests().last().body.isEmpty());
    EXPECT_EQ(postCodes(QStringLiteral("CHA001")).status, 200);
}

// The message is a fragment of the error text, so the rest of the wording can change.
struct MalformedCase
{
    const char* name;
    const char* body;
    const char* message;
};

void PrintTo(const MalformedCase& c, std::ostream* os)
{
    *os << c.name;
}

class DevServerMalformedBody : public DevServerTest, public ::testing::WithParamInterface<MalformedCase>
{
};

TEST_P(DevServerMalformedBody, GetsBadRequestWithAJsonError)
{
    const HttpResult r = post(kSingle, GetParam().body);
    EXPECT_EQ(r.status, 400);
    EXPECT_EQ(r.header("Content-Type"), "application/json");
    EXPECT_EQ(r.json().value(QStringLiteral("code")).toInt(), 400);
    EXPECT_TRUE(r.json().value(QStringLiteral("msg")).toString().contains(QLatin1String(GetParam().message)))
        << r.body.toStdString();
}

// The cases range from text that does not parse, over JSON that is no object and a code that is
// absent or no string, to a string without codes. In ",;," both signs act as separators and
// nothing is left between them.
INSTANTIATE_TEST_SUITE_P(
    Cases, DevServerMalformedBody,
    ::testing::Values(MalformedCase{"Truncated", R"({"channel_code": "CHA)", "malformed JSON"},
                      MalformedCase{"Empty", "", "malformed JSON"},
                      MalformedCase{"Html", "<html></html>", "malformed JSON"},
                      MalformedCase{"Array", R"(["CHA001"])", "JSON object"},
                      MalformedCase{"NoCode", R"({"rmsp": "x"})", "channel_code"},
                      MalformedCase{"CodeNumber", R"({"channel_code": 5})", "channel_code"},
                      MalformedCase{"CodeEmpty", R"({"channel_code": ""})", "no code"},
                      MalformedCase{"OnlySeparators", R"({"channel_code": ",;,"})", "no code"}),
    [](const ::testing::TestParamInfo<MalformedCase>& info) { return std::string(info.param.name); });

TEST_F(DevServerSafety, WrongMethodOrPathGetsJsonErrors)
{
    const HttpResult wrongMethod = get(kSingle);
    EXPECT_EQ(wrongMethod.status, 405);
    EXPECT_EQ(wrongMethod.header("Allow"), "POST");
    EXPECT_EQ(wrongMethod.json().value(QStringLiteral("code")).toInt(), 405);

    // The body is a good one, so the path alone is the reason for the 404.
    const HttpResult wrongPath = post(QStringLiteral("/hvk/exec/api/unknown"), R"({"channel_code":"CHA001"})");
    EXPECT_EQ(wrongPath.status, 404);
    EXPECT_EQ(wrongPath.json().value(QStringLiteral("code")).toInt(), 404);
}

struct RawCase
{
    const char* name;
    QByteArray bytes;
    const char* statusLine;
};

void PrintTo(const RawCase& c, std::ostream* os)
{
    *os << c.name;
}

class DevServerRawRequest : public DevServerTest, public ::testing::WithParamInterface<RawCase>
{
};

TEST_P(DevServerRawRequest, BrokenFramingIsAnsweredAndTheServerGoesOn)
{
    writeItem(QStringLiteral("CHA001"));

    const QByteArray answer = sendRaw(GetParam().bytes);

    EXPECT_TRUE(answer.startsWith(GetParam().statusLine)) << answer.left(200).toStdString();
    // After broken framing the start of a next request cannot be found, so the connection has to
    // end.
    EXPECT_TRUE(answer.contains("Connection: close"));
    EXPECT_EQ(postCodes(QStringLiteral("CHA001")).status, 200);
}

// The head is left open; the cases add their headers and the blank line.
const QByteArray kHead = "POST /hvk/exec/api/market/activity HTTP/1.1\r\nHost: 127.0.0.1\r\n";

// The length 15 is given because the noise holds zero bytes, at which a C string would end. The 70
// KiB header is refused for its size, the 150 headers of 8 bytes, 1200 in total, for their number.
INSTANTIATE_TEST_SUITE_P(
    Cases, DevServerRawRequest,
    ::testing::Values(
        RawCase{"Garbage", "garbage\r\n\r\n", "HTTP/1.1 400 "},
        RawCase{"BinaryNoise", QByteArray("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03\r\n\r\n", 15),
                "HTTP/1.1 400 "},
        RawCase{"UnknownVersion", "POST / HTTP/2.0\r\n\r\n", "HTTP/1.1 400 "},
        RawCase{"HeaderWithoutColon", kHead + "NoColonHere\r\n\r\n", "HTTP/1.1 400 "},
        RawCase{"LengthNotANumber", kHead + "Content-Length: 12abc\r\n\r\n", "HTTP/1.1 400 "},
        RawCase{"NegativeLength", kHead + "Content-Length: -5\r\n\r\n", "HTTP/1.1 400 "},
        RawCase{"ConflictingLengths", kHead + "Content-Length: 2\r\nContent-Length: 3\r\n\r\n{}",
                "HTTP/1.1 400 "},
        RawCase{"HugeLength", kHead + "Content-Length: 99999999999999\r\n\r\n", "HTTP/1.1 413 "},
        RawCase{"Chunked", kHead + "Transfer-Encoding: chunked\r\n\r\n2\r\n{}\r\n0\r\n\r\n", "HTTP/1.1 411 "},
        RawCase{"HeadTooLarge", kHead + "X-Big: " + QByteArray(70 * 1024, 'a') + "\r\n\r\n", "HTTP/1.1 431 "},
        RawCase{"TooManyHeaders", kHead + QByteArray("X-A: 1\r\n").repeated(150) + "\r\n", "HTTP/1.1 431 "}),
    [](const ::testing::TestParamInfo<RawCase>& info) { return std::string(info.param.name); });

TEST_F(DevServerSafety, ClientLeavingInTheMiddleOfTheBodyIsForgotten)
{
    writeItem(QStringLiteral("CHA001"));
    // Only 10 of the 100 announced bytes are sent before the client leaves; the next client leaves
    // within its request line.
    sendRaw(kHead + "Content-Length: 100\r\n\r\n{\"channel_", true);
    sendRaw("POST /hvk/exec/api/mar", true);

    EXPECT_EQ(postCodes(QStringLiteral("CHA001")).status, 200);
    // The broken-off requests leave no trace in the history; the good one is the only entry.
    EXPECT_EQ(m_server.requests().size(), 1);
}

TEST_F(DevServerSafety, ListensOnLoopbackOnly)
{
    EXPECT_EQ(m_server.url().host(), QStringLiteral("127.0.0.1"));
    EXPECT_GT(m_server.port(), 0);
    KNorvaneDevServer second;
    // The port is already taken by the first server, so listen() must fail and leave a reason.
    EXPECT_FALSE(second.listen(m_server.port()));
    EXPECT_FALSE(second.errorString().isEmpty());

    // Bound to any other address, the port would be taken on 127.0.0.2 as well.
    QTcpServer otherAddress;
    EXPECT_TRUE(otherAddress.listen(QHostAddress(QStringLiteral("127.0.0.2")), m_server.port()))
        << otherAddress.errorString().toStdString();
}

} // namespace
