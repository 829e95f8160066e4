#include "opdbtest.h"

#include "testing/accounttesting.h"
#include "testing/platformstate.h"
#include "testing/wintesting.h"

#include "vmolite/db/kdb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace testsupport {

void OpDbTest::SetUp()
{
    AmbrelTest::SetUp();
    // The log library is found beside the executable the binding is told about.
    platform::testing::setExecutablePath(QStringLiteral(AMBREL_TEST_BIN_DIR "/test_norvaneservice"));
    m_logFile = QDir(homePath()).filePath(QStringLiteral("vmolog-test.log"));
    qputenv("VMOLOG_FILE", QFile::encodeName(m_logFile));
    platform::testing::setLanguage(QStringLiteral("zh_CN"));
    platform::testing::setSignedInUser(QStringLiteral("u1"));
}

void OpDbTest::TearDown()
{
    platform::testing::setSignedInUser(QString());
    qunsetenv("VMOLOG_FILE");
    AmbrelTest::TearDown();
}

QString OpDbTest::dbPath()
{
    return norvaneservice::DatabaseService::databasePath();
}

// A failed Initialize marks the test as failed but does not stop it, so the caller still receives
// a non-null service.
std::unique_ptr<norvaneservice::OpDBService> OpDbTest::makeService()
{
    auto service = std::make_unique<norvaneservice::OpDBService>();
    EXPECT_TRUE(service->Initialize());
    return service;
}

OpChannelData OpDbTest::item(const QString& channel, const QString& response, const QString& userId,
                             const QStringList& listenChange, qint64 expiresInSeconds)
{
    OpChannelData data;
    data.channel = channel;
    data.response = response;
    // Counted from the real clock. A negative count gives an item that has already expired: -60 is
    // one minute ago.
    data.expireAt = QDateTime::currentDateTime().addSecs(expiresInSeconds);
    data.mkKey = QStringLiteral("mk-") + channel;
    data.userId = userId;
    data.lang = lang();
    data.listenChange = listenChange;
    return data;
}

norvaneservice::ResponseResult OpDbTest::answer(const QList<OpChannelData>& items, qint64 code)
{
    norvaneservice::ResponseResult result;
    result.code = code;
    result.items = items;
    return result;
}

void OpDbTest::writeNow(norvaneservice::OpDBService& service, const QList<OpChannelData>& items, qint64 code)
{
    // A true result here does not mean the rows are in the file yet. The wait below is what lets a
    // test read them straight afterwards.
    EXPECT_TRUE(service.write(answer(items, code)));
    EXPECT_TRUE(service.waitForIdle(kJobWaitMs));
}

void OpDbTest::changeNow(norvaneservice::OpDBService& service, int changeType, const QVariant& payload)
{
    service.onDataChanged(changeType, payload);
    EXPECT_TRUE(service.waitForIdle(kJobWaitMs));
}

QStringList OpDbTest::readChannels(norvaneservice::OpDBService& service, const QStringList& codes,
                                   bool ignoreExpiry)
{
    QList<OpChannelData> rows;
    // The marker keeps a failed query apart from a successful one that found no rows, which gives
    // an empty list.
    if (!service.query(codes, &rows, ignoreExpiry))
        return {QStringLiteral("<failed>")};
    QStringList channels;
    for (const OpChannelData& row : rows)
        channels << row.channel;
    return channels;
}

QStringList OpDbTest::dump(const QString& sql)
{
    vmolite::KDB db;
    QStringList out;
    if (!db.open(dbPath()))
        return {QStringLiteral("<no database>")};
    vmolite::KDBQuery query;
    if (!db.execQuery(sql, query))
        return {QStringLiteral("<failed> ") + db.lastErrorMessage()};
    for (; !query.eof(); query.nextRow()) {
        QStringList fields;
        for (int i = 0; i < query.numFields(); ++i)
            fields << query.getStringField(i, QStringLiteral("NULL"));
        out << fields.join(QLatin1Char('|'));
    }
    return out;
}

::testing::AssertionResult OpDbTest::damageTablePage()
{
    // This connection is the only one: closing, it folds the log into the file.
    const QStringList root =
        dump(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name='norvaneOp'"));
    const QStringList pageSize = dump(QStringLiteral("PRAGMA page_size"));
    if (root.size() != 1 || pageSize.size() != 1)
        return ::testing::AssertionFailure() << "no table in " << dbPath().toStdString();
    if (QFileInfo::exists(dbPath() + QStringLiteral("-wal")))
        return ::testing::AssertionFailure() << "a connection is still open on the file";
    const qint64 size = pageSize.first().toLongLong();
    QFile file(dbPath());
    if (!file.open(QIODevice::ReadWrite) || !file.seek((root.first().toLongLong() - 1) * size) ||
        file.write(QByteArray(int(size), '\x5a')) != size)
        return ::testing::AssertionFailure() << "cannot write " << dbPath().toStdString();
    return ::testing::AssertionSuccess();
}

QByteArray OpDbTest::damagedCopy()
{
    QFile file(vmolite::KDB::damagedCopyPath(dbPath()));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString OpDbTest::logText() const
{
    QFile file(m_logFile);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

::testing::AssertionResult OpDbTest::logHas(int level, const QString& function, const QString& message) const
{
    // The level goes in first, then function and message together, so a percent sign with a digit
    // inside the function name is not taken for a place to fill. Level 1, function f and message m
    // give "[1] [ambrel] :0 f m", and whatever stands before that on the line is ignored.
    const QString wanted = QStringLiteral("[%1] [ambrel] :0 %2 %3").arg(level).arg(function, message);
    const QString text = logText();
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(wanted))
            return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "no log line ending in \"" << wanted.toStdString() << "\" in:\n"
                                         << text.toStdString();
}

} // namespace testsupport
