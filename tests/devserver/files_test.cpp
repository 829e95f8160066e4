// Files the items name (pictures, icons): served as they are by GET, only from inside "files/".

#include "devservertest.h"

#include <QDir>

namespace {

// Checks how a file below "files/" in the fixture folder is answered over HTTP. SetUp makes the
// folders after the base class has set up, then a test writes its files there and sends requests
// to the server. Ordinary requests go through get() and post(); paths that a client might rewrite
// go out as raw bytes through sendRaw().
class DevServerFiles : public DevServerTest
{
protected:
    void SetUp() override
    {
        DevServerTest::SetUp();
        ASSERT_TRUE(QDir(m_fixtures).mkpath(QStringLiteral("files/pics")));
    }
};

TEST_F(DevServerFiles, FileIsServedByteForByteWithItsContentType)
{
    // A picture's bytes may happen to hold the placeholder of fixture texts: they stay as they are.
    const QByteArray picture = QByteArray("\x89PNG\r\n\x1a\n", 8) + "${SERVER}" + QByteArray(300, '\0');
    // The picture is 317 bytes: 8 of signature, 9 of placeholder and 300 zeros, so stopping at a
    // zero byte or replacing the placeholder would show in the comparison below.
    writeFile(QStringLiteral("files/pics/banner.png"), picture);
    writeFile(QStringLiteral("files/icon.svg"), "<svg xmlns='http://www.w3.org/2000/svg'/>");
    writeFile(QStringLiteral("files/blob.bin"), "raw");

    const HttpResult png = get(QStringLiteral("/files/pics/banner.png"));
    ASSERT_EQ(png.status, 200);
    EXPECT_EQ(png.body, picture);
    EXPECT_EQ(png.header("Content-Type"), "image/png");
    EXPECT_EQ(get(QStringLiteral("/files/icon.svg")).header("Content-Type"), "image/svg+xml");
    EXPECT_EQ(get(QStringLiteral("/files/blob.bin")).header("Content-Type"), "application/octet-stream");
    EXPECT_EQ(post(QStringLiteral("/files/icon.svg"), "{}").status, 405);
}

TEST_F(DevServerFiles, NothingOutsideTheFilesFolderNorHiddenNorAFolderIsServed)
{
    // This lies one level above "files/", and its text holds the word looked for in the answers.
    writeFile(QStringLiteral("secret.json"), R"({"secret": true})");
    writeFile(QStringLiteral("files/.hidden.png"), "x");
    writeFile(QStringLiteral("files/pics/a.png"), "x");
    const char* const refused[] = {
        "GET /files/../secret.json HTTP/1.1\r\nHost: x\r\n\r\n",
        "GET /files/pics/../../secret.json HTTP/1.1\r\nHost: x\r\n\r\n",
        "GET /files/%2e%2e/secret.json HTTP/1.1\r\nHost: x\r\n\r\n",
        "GET /files/.hidden.png HTTP/1.1\r\nHost: x\r\n\r\n",
        "GET /files//pics/a.png HTTP/1.1\r\nHost: x\r\n\r\n",
        "GET /files/pics HTTP/1.1\r\nHost: x\r\n\r\n",
        "GET /files/ HTTP/1.1\r\nHost: x\r\n\r\n",
        "GET /files/none.png HTTP/1.1\r\nHost: x\r\n\r\n",
    };
    for (const char* request : refused) {
        const QByteArray answer = sendRaw(request);
        EXPECT_TRUE(answer.startsWith("HTTP/1.1 404")) << request << "\n" << answer.left(80).constData();
        // An error text that repeated the asked path would fail here too, as three of the paths
        // name secret.json.
        EXPECT_FALSE(answer.contains("secret")) << request;
    }
}

TEST_F(DevServerFiles, FaultScriptsApplyToAFile)
{
    writeFile(QStringLiteral("files/pics/a.png"), "x");
    // The script's name keeps the picture's extension; with "times" 1 it spoils one request and
    // the next gets the file.
    writeFile(QStringLiteral("files/pics/a.png.fault.json"), R"({"status": 503, "times": 1})");
    EXPECT_EQ(get(QStringLiteral("/files/pics/a.png")).status, 503);
    EXPECT_EQ(get(QStringLiteral("/files/pics/a.png")).status, 200);

    m_server.setFault(QStringLiteral("files/pics/a.png"), KNorvaneDevFault::httpStatus(404));
    EXPECT_EQ(get(QStringLiteral("/files/pics/a.png")).status, 404);
}

} // namespace
