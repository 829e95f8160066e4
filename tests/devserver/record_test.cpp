// The record file: one JSON line per request, credentials left out.

#include "devservertest.h"

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>

namespace {

// Has the server write its requests to a record file and reads that file back to see what is in it
// and what is not. setRecordFile() must come before the requests that are to be recorded;
// readLines() then turns the file into one JSON object per line. Some tests also look at the
// request history in memory, since secrets in headers are hidden in the file alone, while those in
// a task center body are hidden in both.
const QString kSingle = QLatin1String(KNorvaneDevServer::SingleChannelPath);

// A file that cannot be opened gives an empty list, so callers check the number of lines before
// they index.
QList<QJsonObject> readLines(const QString& path)
{
    QList<QJsonObject> lines;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return lines;
    for (const QByteArray& line : file.readAll().split('\n')) {
        // The line break after the last record leaves an empty part behind it.
        if (line.isEmpty())
            continue;
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(line, &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();
        // A line that is not valid JSON still adds an empty object, which keeps the later lines at
        // their index.
        lines << doc.object();
    }
    return lines;
}

class DevServerRecord : public DevServerTest
{
protected:
    QString recordPath() const { return m_dir.filePath(QStringLiteral("record.jsonl")); }
};

TEST_F(DevServerRecord, EveryRequestIsOneJsonLine)
{
    ASSERT_TRUE(m_server.setRecordFile(recordPath()));
    writeItem(QStringLiteral("CHA001"));
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);

    post(kSingle, R"({"channel_code":"CHA001","filter_info":{"channel":"mc01"}})",
         {{"Cookie", "sid=secret-cookie"},
          {"X-Auth-Signature", "secret-signature"},
          {"X-Auth-Date", "20240101T000000Z"}});
    // A body that cannot be parsed, to see that it is recorded as text instead of an object.
    post(QLatin1String(KNorvaneDevServer::MultiChannelPath) + QStringLiteral("?lang=en"), "{broken");

    const QList<QJsonObject> lines = readLines(recordPath());
    ASSERT_EQ(lines.size(), 2);

    const QJsonObject first = lines[0];
    const QDateTime time =
        QDateTime::fromString(first.value(QStringLiteral("time")).toString(), Qt::ISODateWithMs);
    EXPECT_TRUE(time.isValid());
    EXPECT_EQ(time.timeSpec(), Qt::UTC);
    EXPECT_GE(time, before);
    EXPECT_EQ(first.value(QStringLiteral("method")).toString(), QStringLiteral("POST"));
    EXPECT_EQ(first.value(QStringLiteral("path")).toString(), kSingle);
    // Without a query the key is left out, not written with an empty value.
    EXPECT_FALSE(first.contains(QStringLiteral("query")));
    const QJsonObject headers = first.value(QStringLiteral("headers")).toObject();
    EXPECT_EQ(headers.value(QStringLiteral("Content-Type")).toString(), QStringLiteral("application/json"));
    EXPECT_EQ(headers.value(QStringLiteral("X-Auth-Date")).toString(), QStringLiteral("20240101T000000Z"));
    EXPECT_EQ(headers.value(QStringLiteral("Cookie")).toString(), QStringLiteral("[redacted]"));
    EXPECT_EQ(headers.value(QStringLiteral("X-Auth-Signature")).toString(), QStringLiteral("[redacted]"));
    const QJsonObject body = first.value(QStringLiteral("body")).toObject();
    EXPECT_EQ(body.value(QStringLiteral("channel_code")).toString(), QStringLiteral("CHA001"));
    EXPECT_EQ(body["filter_info"]["channel"].toString(), QStringLiteral("mc01"));

    const QJsonObject second = lines[1];
    EXPECT_EQ(second.value(QStringLiteral("path")).toString(),
              QLatin1String(KNorvaneDevServer::MultiChannelPath));
    EXPECT_EQ(second.value(QStringLiteral("query")).toString(), QStringLiteral("lang=en"));
    EXPECT_EQ(second.value(QStringLiteral("body")).toString(), QStringLiteral("{broken"));

    QFile raw(recordPath());
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    // Searching the whole text also finds a secret that was written under some other key.
    const QByteArray text = raw.readAll();
    EXPECT_FALSE(text.contains("secret-cookie"));
    EXPECT_FALSE(text.contains("secret-signature"));

    // In process the full values stay available to tests.
    EXPECT_EQ(m_server.requests().first().header("cookie"), "sid=secret-cookie");
}

TEST_F(DevServerRecord, TaskCenterReportIsAnsweredAndItsSecretsAreNeverKept)
{
    ASSERT_TRUE(m_server.setRecordFile(recordPath()));
    const QString path = QLatin1String(KNorvaneDevServer::TaskCenterPath);
    const HttpResult answer = post(
        path, R"({"platform": "pc", "token": "tk-secret", "encrypt": "enc-secret", "extraJsonData": ""})");
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.json().value(QStringLiteral("result")).toString(), QStringLiteral("ok"));
    // Text that is not JSON is accepted here as well. The GET below is refused but still recorded,
    // which makes three lines.
    EXPECT_EQ(post(path, "not json").status, 200);
    EXPECT_EQ(get(path).status, 405);

    const QList<QJsonObject> lines = readLines(recordPath());
    ASSERT_EQ(lines.size(), 3);
    const QJsonObject body = lines[0].value(QStringLiteral("body")).toObject();
    EXPECT_EQ(body.value(QStringLiteral("token")).toString(), QStringLiteral("[redacted]"));
    EXPECT_EQ(body.value(QStringLiteral("encrypt")).toString(), QStringLiteral("[redacted]"));
    EXPECT_EQ(body.value(QStringLiteral("platform")).toString(), QStringLiteral("pc"));
    // Without fields to pick from, the body is hidden as a whole.
    EXPECT_EQ(lines[1].value(QStringLiteral("body")).toString(), QStringLiteral("[redacted]"));
    // The copy in memory must lack the secrets too, unlike the Cookie header above, which a test
    // can read in full.
    for (const KNorvaneDevRequest& request : m_server.requests()) {
        EXPECT_FALSE(request.body.contains("secret")) << request.body.constData();
    }
    QFile file(recordPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains("secret"));
}

TEST_F(DevServerRecord, RecordingAppendsAndCanStop)
{
    {
        // The inner block closes the file, so its line is written out before the server opens it.
        QFile existing(recordPath());
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
        existing.write("{\"earlier\":true}\n");
    }
    ASSERT_TRUE(m_server.setRecordFile(recordPath()));
    EXPECT_EQ(m_server.recordFile(), recordPath());
    postCodes(QStringLiteral("CHA001"));
    // An empty name ends the recording. The file then holds the earlier line and the first post;
    // the second post adds nothing.
    ASSERT_TRUE(m_server.setRecordFile(QString()));
    postCodes(QStringLiteral("CHA001"));

    const QList<QJsonObject> lines = readLines(recordPath());
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].value(QStringLiteral("earlier")).toBool());
    EXPECT_EQ(
        lines[1].value(QStringLiteral("body")).toObject().value(QStringLiteral("channel_code")).toString(),
        QStringLiteral("CHA001"));
}

TEST_F(DevServerRecord, UnwritableRecordFileIsReported)
{
    // The missing folder is not created; the failure is reported, and the server goes on answering
    // without a record.
    EXPECT_FALSE(m_server.setRecordFile(m_dir.filePath(QStringLiteral("no-such-folder/record.jsonl"))));
    EXPECT_FALSE(m_server.errorString().isEmpty());
    EXPECT_EQ(postCodes(QStringLiteral("CHA001")).status, 200);
}

} // namespace
