/*
 * Runs downloads from a local test server into a folder under the test's home path, and checks the
 * reported end as well as what is left on disk. SetUp registers one finished callback that copies
 * each reply into the shared end record; download() clears that record, starts a transfer and
 * waits until the callback has filled it. Tests then compare end with the folder's contents, so a
 * stray partial file counts as a failure just as a wrong error code does.
 */
#include "solvixtest.h"

#include "support/eventloop.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace solvixtest;
using testsupport::LoopbackResponse;
using testsupport::waitUntil;
using Mode = testsupport::LoopbackResponse::Mode;

namespace {

// What the finished callback saw of the latest download. The values are copied out, so a test can
// read them after the callback has returned without touching the reply.
struct DownloadEnd
{
    int calls = 0;
    int error = -1;
    int httpStatus = -1;
    QString filePath;
    QVariantMap properties;
};

class NetworkDownloadTest : public SolvixTest
{
protected:
    void SetUp() override
    {
        SolvixTest::SetUp();
        folder = QDir(homePath()).filePath("downloads");
        ASSERT_TRUE(QDir().mkpath(folder));
        // Registered once and used for every download in a test, which is why the callback writes
        // to the fixture's end and not to a local of download().
        manager->setDownloadFinished(&receiver, [this](INetworkDownloadReply* reply) {
            ++end.calls;
            end.error = reply->error();
            end.httpStatus = reply->httpStatus();
            end.filePath = reply->filePath();
            end.properties = reply->request()->properties();
        });
    }

    // Downloads `path` into `file` and waits for its end. The timeout is long
    // enough for a loaded machine; only a hanging server should reach it.
    void download(const QString& path, const QString& file, bool overwrite = true, int timeoutMs = 10000)
    {
        // Cleared before the start, so a second download in the same test is not taken for
        // finished because of the first one's count.
        end = DownloadEnd();
        INetworkDownloadRequest* started =
            manager->createDownload(server.url(path), file, QString(), overwrite);
        ASSERT_NE(started, nullptr);
        // Timeout and properties are set between creation and start, so they are in place before
        // the transfer begins.
        started->request()->setTimeout(timeoutMs);
        started->request()->setProperties({{"name", "icon"}});
        ASSERT_TRUE(manager->startDownload(started));
        // Waits 5 seconds longer than the request's own timeout, so a hanging server is reported
        // by the download and not by this wait. With a timeout of 500 ms the wait lasts at most
        // 5500 ms.
        ASSERT_TRUE(waitUntil([&] { return end.calls > 0; }, timeoutMs + 5000));
    }

    QStringList filesInFolder() const
    {
        // Hidden and system files are listed too, because a leftover partial file could carry a
        // name that a plain listing skips.
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }

    static QByteArray contentOf(const QString& file)
    {
        QFile in(file);
        // A file that cannot be opened reads as empty, so a comparison with expected non-empty
        // content fails for a missing file as well.
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }

    QString folder;
    DownloadEnd end;
};

TEST_F(NetworkDownloadTest, WritesTheFileAndNamesItsPath)
{
    const QByteArray picture(20000, 'p');
    server.setResponse("/icon.png", LoopbackResponse::answer(200, picture));
    const QString file = QDir(folder).filePath("icon.png");
    download("/icon.png", file);

    EXPECT_EQ(end.calls, 1);
    EXPECT_EQ(end.error, NetworkNoError);
    EXPECT_EQ(end.httpStatus, 200);
    EXPECT_EQ(end.filePath, file);
    EXPECT_EQ(end.properties.value("name").toString(), "icon");
    EXPECT_EQ(contentOf(file), picture);
    EXPECT_EQ(filesInFolder(), QStringList{"icon.png"});
}

// However a download fails, nothing is left under the final name nor beside it. (A chunked answer
// cut off by the server closing is not among the cases: Qt 5 takes it for complete when the close
// is seen before the last read, which the plug-in cannot tell apart.)
TEST_F(NetworkDownloadTest, FailedDownloadLeavesNoFile)
{
    const struct
    {
        LoopbackResponse response;
        int error;
        // Short for the hanging server, which ends only by its timeout; the other cases end on
        // their own well before 10 seconds.
        int timeoutMs;
    } cases[] = {
        {LoopbackResponse::fault(Mode::CloseMidBody, QByteArray(20000, 'p')), NetworkTransportError, 10000},
        {LoopbackResponse::answer(404, "missing"), NetworkHttpError, 10000},
        {LoopbackResponse::fault(Mode::Hang), NetworkTimeoutError, 500},
    };
    const QString file = QDir(folder).filePath("icon.png");
    // The cases share one folder and one file name, so each must leave the folder empty for the
    // next one's checks to mean anything.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        server.setResponse("/icon.png", c.response);
        download("/icon.png", file, true, c.timeoutMs);
        EXPECT_EQ(end.calls, 1);
        EXPECT_EQ(end.error, c.error);
        // The target path is reported on failure too, so a file path in the reply does not mean
        // that the file exists.
        EXPECT_EQ(end.filePath, file);
        EXPECT_FALSE(QFile::exists(file)) << "status " << end.httpStatus << " size " << QFileInfo(file).size()
                                          << " requests " << server.requests().size();
        EXPECT_TRUE(filesInFolder().isEmpty()) << filesInFolder().join(", ").toStdString();
    }
}

TEST_F(NetworkDownloadTest, FailedDownloadKeepsTheFileThatWasThere)
{
    const QString file = QDir(folder).filePath("icon.png");
    {
        // The inner scope closes the file, so its content is on disk before the download looks at
        // it.
        QFile old(file);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    server.setResponse("/icon.png", LoopbackResponse::fault(Mode::CloseMidBody, QByteArray(20000, 'p')));
    download("/icon.png", file);
    EXPECT_NE(end.error, NetworkNoError);
    EXPECT_EQ(contentOf(file), "old");
    EXPECT_EQ(filesInFolder(), QStringList{"icon.png"});

    // The same target is now replaced by a download that succeeds, which shows that the old
    // content survived because of the failure and not because overwriting was off.
    server.setResponse("/icon.png", LoopbackResponse::answer(200, "new"));
    download("/icon.png", file);
    EXPECT_EQ(end.error, NetworkNoError);
    EXPECT_EQ(contentOf(file), "new");
}

TEST_F(NetworkDownloadTest, WithoutOverwriteAnExistingFileIsKept)
{
    const QString file = QDir(folder).filePath("icon.png");
    {
        QFile old(file);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    server.setResponse("/icon.png", LoopbackResponse::answer(200, "new"));
    download("/icon.png", file, false);
    // Keeping the existing file counts as success, and the empty request list below shows that the
    // server is not even asked.
    EXPECT_EQ(end.error, NetworkNoError);
    EXPECT_EQ(contentOf(file), "old");
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(NetworkDownloadTest, UnwritableTargetIsAFileError)
{
    server.setResponse("/icon.png", LoopbackResponse::answer(200, "data"));
    // The folder named missing is never created, and the server would answer 200, so the error can
    // come only from the file side.
    download("/icon.png", QDir(folder).filePath("missing/icon.png"));
    EXPECT_EQ(end.error, NetworkFileError);
}

} // namespace
