/*
 * Follows the norvaneOp database from opening to shutdown on real files in the test's home folder.
 * Many tests first let one service write a row and end, then damage, lock or replace the file, and
 * watch a later service through its query results, its log lines and the copy set aside. Writes
 * are queued for a worker, so a test waits for the service to go idle or to end before it looks at
 * what a write did. The parameterised suites put unusable files, damage, SQLite result codes and
 * lost tables through the same steps.
 */
#include "databaseholder.h"
#include "opdbtest.h"

#include "opsconfig/norvaneservice/datachangecenter.h"

#include "rimdol/privilegechangeinfo.h"
#include "testing/platformstate.h"
#include "tuning/moduleknobs.h"
#include "vmolite/db/kdb.h"

#include <sqlite3.h>

#include "support/eventloop.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

#include <functional>

using namespace testsupport;
using norvaneservice::ExpirePayload;
using norvaneservice::OpDBService;

namespace {

class OpDbLifecycle : public OpDbTest
{
protected:
    // Makes the parent folders and replaces whatever the file held. ASSERT_TRUE needs a void
    // function and returns only from this one, so after a failed open the calling test still goes
    // on.
    void writeFile(const QString& path, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
};

TEST_F(OpDbLifecycle, FileLivesInTheNorvaneFolderOfTheHome)
{
    EXPECT_EQ(dbPath(), homePath() + QStringLiteral("/norvane/norvane.db"));
    auto service = makeService();
    EXPECT_TRUE(QFileInfo::exists(dbPath()));
    // WAL mode stays with the file, so it can be asked for from outside the service.
    EXPECT_EQ(dump(QStringLiteral("PRAGMA journal_mode")), QStringList{QStringLiteral("wal")});
    // sqlite_master keeps the CREATE statement as it was written, so this pins each column, the
    // collation and the UNIQUE key that the insert's ON CONFLICT(channel, lang, user_id) relies
    // on. kTable below repeats the text, and the two should change together.
    EXPECT_EQ(
        dump(QStringLiteral("SELECT sql FROM sqlite_master WHERE name='norvaneOp'")),
        QStringList{QStringLiteral(
            "CREATE TABLE norvaneOp (id INTEGER PRIMARY KEY AUTOINCREMENT,channel VARCHAR(40) COLLATE NOCASE "
            "NOT NULL,response text NOT NULL,dirty BOOLEAN NOT NULL,expire_at BIGINT NOT NULL,extra_data "
            "TEXT "
            "NOT NULL,listen_change VARCHAR(60),mk_key TEXT,lang VARCHAR(20),user_id VARCHAR(20),last_code "
            "BIGINT,version BIGINT DEFAULT 0,UNIQUE(channel,lang, user_id))")});
    EXPECT_TRUE(
        logHas(3, QStringLiteral("norvaneservice::DBAccess::Open"), QStringLiteral("config db result 1")));
    EXPECT_TRUE(logHas(3, QStringLiteral("OpTableCreater::Run"), QStringLiteral("result 1")));
}

TEST_F(OpDbLifecycle, HomeThatCannotHoldTheFolderLeavesAServiceThatDropsEverything)
{
    // A plain file now stands where a parent folder of the new home would have to be, so the
    // norvane folder can't be made.
    writeFile(QDir(homePath()).filePath(QStringLiteral("plain-file")), "not a folder");
    platform::testing::setHomeFolder(QDir(homePath()).filePath(QStringLiteral("plain-file/home")));

    DataChangeCenter center;
    QObject configuration;
    // A failed start does not give null: the caller gets a service that belongs to the
    // configuration and listens to the centre like a working one, but whose queries and writes
    // return false.
    norvaneservice::DatabaseService* database = norvaneservice::CreateOpDataBase(&center, &configuration);
    ASSERT_NE(database, nullptr);
    auto* service = static_cast<OpDBService*>(database);
    EXPECT_EQ(service->parent(), &configuration);
    EXPECT_TRUE(logHas(1, QStringLiteral("norvaneservice::DatabaseService::Initialize"),
                       QStringLiteral("mk norvane db path failed")));
    EXPECT_TRUE(
        logHas(3, QStringLiteral("norvaneservice::CreateOpDataBase"), QStringLiteral("inited db failed")));
    EXPECT_EQ(center.listeners(), QList<DataChangeCenter::Listener*>{service});

    QList<OpChannelData> rows;
    EXPECT_FALSE(database->query({QStringLiteral("ch_a")}, &rows, true));
    EXPECT_FALSE(database->write(answer({item(QStringLiteral("ch_a"))})));
    // The centre still delivers its changes to a service without a file. They must neither crash
    // it nor leave a job behind that would keep waitForIdle from returning true.
    service->onDataChanged(DataChangeCenter::Taints,
                           QVariant::fromValue(QList<ExpirePayload>{{QStringLiteral("ch_a"), 1}}));
    service->onDataChanged(DataChangeCenter::SkuChange,
                           QVariant::fromValue(QList<rimdol::PrivilegeChangeInfo>{{QStringLiteral("p"), 0}}));
    EXPECT_TRUE(service->waitForIdle(kJobWaitMs));
    EXPECT_TRUE(rows.isEmpty());
}

TEST_F(OpDbLifecycle, DatabaseThatCannotBeOpenedFailsInitialisationAndIsLeftAlone)
{
    ASSERT_TRUE(QDir().mkpath(dbPath())); // a folder where the file should be
    OpDBService service;
    EXPECT_FALSE(service.Initialize());
    EXPECT_TRUE(logHas(1, QStringLiteral("norvaneservice::DatabaseService::Initialize"),
                       QStringLiteral("read access connect failed, path=") + dbPath()));
    QList<OpChannelData> rows;
    EXPECT_FALSE(service.query({QStringLiteral("ch_a")}, &rows, true));
    EXPECT_TRUE(QFileInfo(dbPath()).isDir());
    // A folder at the path is an opening failure, not a damaged database, so nothing may be set
    // aside.
    EXPECT_FALSE(QFileInfo::exists(vmolite::KDB::damagedCopyPath(dbPath())));
}

TEST_F(OpDbLifecycle, ListenerLeavesTheCentreWithItsConfiguration)
{
    DataChangeCenter center;
    {
        QObject configuration;
        // Both databases register on their own and both are children of the configuration. The end
        // of its scope deletes them, and each has to take itself off the centre, which lives on.
        norvaneservice::CreateOpDataBase(&center, &configuration);
        norvaneservice::CreateOpDataBase(&center, &configuration);
        EXPECT_EQ(center.listeners().size(), 2);
    }
    EXPECT_TRUE(center.listeners().isEmpty());

    // A centre that goes first leaves nothing behind for the database to touch.
    QObject configuration;
    {
        DataChangeCenter shortLived;
        norvaneservice::CreateOpDataBase(&shortLived, &configuration);
    }
}

// A file the database cannot use, found as it opens.
struct UnusableFileCase
{
    const char* name;
    // A function and not ready-made bytes, because the case list is built before any test runs,
    // while soundFile() works at the dbPath() of the running test.
    std::function<QByteArray()> make; // the file's bytes
    // Level, function and line together show which check refused the file.
    int level;
    const char* function;
    const char* line;
};

// GoogleTest prints a parameter through this overload; without it a failure message would show the
// struct's raw bytes.
void PrintTo(const UnusableFileCase& c, std::ostream* os)
{
    *os << c.name;
}

class OpDbUnusableFile : public OpDbTest, public ::testing::WithParamInterface<UnusableFileCase>
{
};

TEST_P(OpDbUnusableFile, FileIsMovedAsideAndStartedAfresh)
{
    // Called before the file is opened here, as soundFile() makes and removes a file at the same
    // path.
    const QByteArray bytes = GetParam().make();
    QDir().mkpath(QFileInfo(dbPath()).absolutePath());
    QFile file(dbPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();

    auto service = makeService();
    EXPECT_TRUE(logHas(GetParam().level, QLatin1String(GetParam().function), QLatin1String(GetParam().line)));
    // The copy has to match byte for byte, so the unusable file must not be written to before it
    // is moved.
    EXPECT_EQ(damagedCopy(), bytes);
    writeNow(*service, {item(QStringLiteral("ch_a"))});
    EXPECT_EQ(readChannels(*service, {QStringLiteral("ch_a")}), QStringList{QStringLiteral("ch_a")});
}

// A sound file of the module's own holding one row, as bytes; `changes` run on it first.
QByteArray soundFile(const QStringList& changes = {})
{
    {
        // The inner scope ends the service before the file is read. Its end runs the queued write,
        // and the last connection to close folds the WAL into the main file, the only one read
        // here. Removing that file afterwards leaves the path free for the test to put the bytes
        // back.
        auto service = std::make_unique<OpDBService>();
        EXPECT_TRUE(service->Initialize());
        EXPECT_TRUE(service->write(OpDbTest::answer({OpDbTest::item(QStringLiteral("ch_old"))})));
    }
    for (const QString& change : changes)
        EXPECT_EQ(OpDbTest::dump(change), QStringList());
    QFile file(OpDbTest::dbPath());
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    file.close();
    QFile::remove(OpDbTest::dbPath());
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OpDbUnusableFile,
    ::testing::Values(
        UnusableFileCase{"Garbage", [] { return QByteArray("garbage, not a database ").repeated(400); }, 3,
                         "norvaneservice::DBAccess::Open", "try repaire db result 1"},
        // A schema format number no SQLite knows: "unsupported file format".
        UnusableFileCase{"RefusedHeader",
                         [] {
                             QByteArray bytes = soundFile();
                             // The schema format is a four-byte big-endian number at offset 44 of
                             // the header, so byte 47 is its lowest. SQLite knows formats 1 to 4,
                             // which makes 5 the first one refused.
                             bytes[47] = 5;
                             return bytes;
                         },
                         3, "norvaneservice::DBAccess::Open", "try repaire db result 1"},
        UnusableFileCase{"ForeignTable",
                         [] {
                             // This is a valid database with the right table name but other
                             // columns. It opens without trouble, so the refusal comes from the
                             // table check in Initialize and not from DBAccess::Open.
                             return soundFile(
                                 {QStringLiteral("DROP TABLE norvaneOp"),
                                  QStringLiteral("CREATE TABLE norvaneOp (id INTEGER, answer TEXT)")});
                         },
                         2, "norvaneservice::OpDBService::Initialize",
                         "db table is not the one this module makes, the file is taken as damaged"}),
    [](const ::testing::TestParamInfo<UnusableFileCase>& info) { return std::string(info.param.name); });

TEST_F(OpDbLifecycle, DamagedFileIsCheckedBeforeItIsMovedAside)
{
    QDir().mkpath(QFileInfo(dbPath()).absolutePath());
    QFile file(dbPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The text is 24 bytes long, so 400 copies make 9600 bytes, well past the 100-byte header that
    // SQLite looks at first.
    file.write(QByteArray("garbage, not a database ").repeated(400));
    file.close();

    auto service = makeService();
    const QString open = QStringLiteral("norvaneservice::DBAccess::Open");
    // The steps of one opening: configuring fails with 0, the check confirms the damage with 0,
    // and the replacement then succeeds with 1.
    EXPECT_TRUE(logHas(3, open, QStringLiteral("config db result 0")));
    EXPECT_TRUE(logHas(3, open, QStringLiteral("check db result 0")));
    EXPECT_TRUE(logHas(3, open, QStringLiteral("try repaire db result 1")));
}

TEST_F(OpDbLifecycle, FileHeldByAnotherProcessIsNeitherCheckedNorTouchedAndIsTriedAgainLater)
{
    {
        auto service = makeService();
        writeNow(*service, {item(QStringLiteral("ch_a"))});
    }
    DatabaseHolder holder;
    // The service above has ended by now. An open connection of its own would keep the other
    // process from getting the exclusive lock.
    ASSERT_TRUE(holder.hold(dbPath()));

    OpDBService service;
    EXPECT_FALSE(service.Initialize());
    const QString open = QStringLiteral("norvaneservice::DBAccess::Open");
    EXPECT_TRUE(logHas(3, open, QStringLiteral("config db result 0")));
    EXPECT_TRUE(
        logHas(1, open, QStringLiteral("db busy, not checked. error=5, errorMsg=database is locked")));
    const QString initialize = QStringLiteral("norvaneservice::OpDBService::Initialize");
    EXPECT_TRUE(
        logHas(2, initialize, QStringLiteral("db busy, going on without it, next try at its next write")));
    // Busy says nothing about damage, so neither the check nor the write connection may be tried.
    // A check that failed on the lock could pass for damage and have a sound file moved away.
    EXPECT_FALSE(logText().contains(QStringLiteral("check db result")));
    EXPECT_FALSE(logText().contains(QStringLiteral("write access")));
    // Without its file the database answers nothing, at once; the next write finds it busy
    // again and is dropped, and the file is tried only after a while.
    EXPECT_EQ(readChannels(service, {QStringLiteral("ch_a")}), QStringList{QStringLiteral("<failed>")});
    // Still the one try made by Initialize: a read does not go back to the busy file.
    EXPECT_EQ(logText().count(QStringLiteral("db busy, not checked")), 1);
    EXPECT_FALSE(service.write(answer({item(QStringLiteral("ch_b"))})));
    EXPECT_TRUE(logHas(2, initialize, QStringLiteral("db busy, going on without it, next try in 30000 ms")));
    EXPECT_FALSE(service.write(answer({item(QStringLiteral("ch_b"))})));
    EXPECT_EQ(readChannels(service, {QStringLiteral("ch_a")}), QStringList{QStringLiteral("<failed>")});
    // One try by Initialize and one by the first write make 2. The second write and the read fall
    // within the 30000 ms and leave the file alone.
    EXPECT_EQ(logText().count(QStringLiteral("db busy, not checked")), 2);

    ASSERT_TRUE(holder.release());
    // Shortens the wait from 30000 ms to 1 ms, so the test need not sit it out. Only reads follow
    // in the loop, which shows that the file comes back without a write.
    platform::tuning::databaseBusyRetryMs().set(1);
    ASSERT_TRUE(waitUntil([&] {
        return readChannels(service, {QStringLiteral("ch_a")}) == QStringList{QStringLiteral("ch_a")};
    }));
    // The file was only busy, so no copy of it may exist.
    EXPECT_TRUE(damagedCopy().isEmpty());
    writeNow(service, {item(QStringLiteral("ch_b"))});
    EXPECT_EQ(readChannels(service, {QStringLiteral("ch_b")}), QStringList{QStringLiteral("ch_b")});
}

// Where a damaged page is found after the file opened soundly.
struct DamageCase
{
    const char* name;
    // Makes the service run into the damage, by a read or by a write.
    std::function<void(OpDBService&)> find;
    QStringList fresh; // what the fresh file holds after the next write
};

void PrintTo(const DamageCase& c, std::ostream* os)
{
    *os << c.name;
}

class OpDbDamage : public OpDbTest, public ::testing::WithParamInterface<DamageCase>
{
protected:
    // A sound file holding ch_a, its table's page then damaged.
    void damagedFile()
    {
        {
            auto service = makeService();
            writeNow(*service, {item(QStringLiteral("ch_a"))});
        }
        ASSERT_TRUE(damageTablePage());
    }
};

TEST_P(OpDbDamage, FileIsKeptAsideAndMadeAfreshSoTheNextWriteIsStored)
{
    damagedFile();
    // Taken before a service opens the file, to be compared at the end with the copy set aside.
    const QByteArray damaged = [] {
        QFile file(dbPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    auto service = makeService();
    // Opening succeeds in spite of the damaged page, so the failure is first noted here. Error 11
    // is SQLITE_CORRUPT.
    GetParam().find(*service);
    EXPECT_TRUE(logHas(2, QStringLiteral("norvaneservice::DBAccess::noteFailure"),
                       QStringLiteral("db damaged, error=11, path=") + dbPath()));

    // This write brings about the replacement. The old row ch_a is not carried over, so the Read
    // case leaves ch_c alone; in the Write case ch_b, whose job met the damage, is stored again as
    // well, which gives two rows.
    writeNow(*service, {item(QStringLiteral("ch_c"))});
    EXPECT_EQ(dump(QStringLiteral("SELECT channel FROM norvaneOp ORDER BY channel")), GetParam().fresh);
    EXPECT_TRUE(logHas(2, QStringLiteral("norvaneservice::OpDBService::moveDamagedFileAside"),
                       QStringLiteral("db damaged, kept as %1, made afresh, result 1")
                           .arg(vmolite::KDB::damagedCopyPath(dbPath()))));
    EXPECT_EQ(damagedCopy(), damaged);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OpDbDamage,
    ::testing::Values(
        DamageCase{"Read",
                   [](OpDBService& s) {
                       QList<OpChannelData> rows;
                       // Damage makes the query return false instead of passing for a channel
                       // without a row.
                       EXPECT_FALSE(s.query({QStringLiteral("ch_a")}, &rows, false));
                   },
                   {QStringLiteral("ch_c")}},
        // The worker's job fails; the write after it finds out, and the lost answer is written again.
        DamageCase{"Write",
                   [](OpDBService& s) {
                       // write() returns true because it only queues the job. Waiting for idle
                       // makes sure that the failure has been noted before the test's next write
                       // looks for it.
                       EXPECT_TRUE(s.write(OpDbTest::answer({OpDbTest::item(QStringLiteral("ch_b"))})));
                       EXPECT_TRUE(s.waitForIdle(OpDbTest::kJobWaitMs));
                   },
                   {QStringLiteral("ch_b"), QStringLiteral("ch_c")}}),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

TEST_F(OpDbLifecycle, DamageTheLastWriteFoundIsReplacedWhenTheDatabaseEnds)
{
    {
        auto service = makeService();
        writeNow(*service, {item(QStringLiteral("ch_a"))});
    }
    ASSERT_TRUE(damageTablePage());
    {
        auto service = makeService();
        // No later write follows to bring about the replacement, so the service's end has to do it
        // all: run the job, find the damage, set the file aside and store ch_b in the new one.
        EXPECT_TRUE(service->write(answer({item(QStringLiteral("ch_b"))})));
    }
    // The next process starts on a fresh file holding the answer.
    EXPECT_FALSE(damagedCopy().isEmpty());
    EXPECT_EQ(dump(QStringLiteral("SELECT channel FROM norvaneOp")), QStringList{QStringLiteral("ch_b")});
}

// What a failed read or job says of the file.
struct FailureVerdictCase
{
    const char* name;
    int errorCode;
    // Whether the page is really damaged, as against `damaged`, the verdict expected of the
    // connection.
    bool damagedFile;
    bool damaged;
};

void PrintTo(const FailureVerdictCase& c, std::ostream* os)
{
    *os << c.name;
}

class OpDbFailureVerdict : public OpDbTest, public ::testing::WithParamInterface<FailureVerdictCase>
{
};

TEST_P(OpDbFailureVerdict, DamageIsWhatTheCodeOrElseSqlitesCheckSays)
{
    {
        auto service = makeService();
        writeNow(*service, {item(QStringLiteral("ch_a"))});
    }
    if (GetParam().damagedFile)
        ASSERT_TRUE(damageTablePage());
    norvaneservice::DBAccess connection;
    // Opens on the damaged file too, so the verdict comes from noteFailure and not from the
    // opening.
    ASSERT_TRUE(connection.Open(dbPath()));
    connection.noteFailure(GetParam().errorCode);
    EXPECT_EQ(connection.damaged(), GetParam().damaged);
}

// SQLITE_CORRUPT and SQLITE_NOTADB settle the verdict by themselves, even on a sound file.
// SQLITE_READONLY and SQLITE_ERROR leave it to a check of the file, which finds damage in one case
// and none in the other. SQLITE_BUSY never counts as damage, even where the page is bad.
INSTANTIATE_TEST_SUITE_P(
    Cases, OpDbFailureVerdict,
    ::testing::Values(FailureVerdictCase{"CorruptCodeOnASoundFile", SQLITE_CORRUPT, false, true},
                      FailureVerdictCase{"NotADatabaseCode", SQLITE_NOTADB, false, true},
                      FailureVerdictCase{"ReadOnlyCodeOnADamagedFile", SQLITE_READONLY, true, true},
                      FailureVerdictCase{"ErrorCodeOnASoundFile", SQLITE_ERROR, false, false},
                      FailureVerdictCase{"BusyCodeOnADamagedFile", SQLITE_BUSY, true, false}),
    [](const ::testing::TestParamInfo<FailureVerdictCase>& info) { return std::string(info.param.name); });

TEST_F(OpDbLifecycle, FileIsReplacedAtMostOncePerProcess)
{
    {
        auto service = makeService();
        writeNow(*service, {item(QStringLiteral("ch_a"))});
    }
    ASSERT_TRUE(damageTablePage());
    {
        auto service = makeService();
        // The read finds the damage, and the write after it uses up the one replacement.
        EXPECT_EQ(readChannels(*service, {QStringLiteral("ch_a")}), QStringList{QStringLiteral("<failed>")});
        writeNow(*service, {item(QStringLiteral("ch_b"))});
    }
    const QByteArray firstCopy = damagedCopy();
    ASSERT_FALSE(firstCopy.isEmpty());

    // The fresh file damaged too: kept as it is, and the database goes on without it.
    ASSERT_TRUE(damageTablePage());
    // A new service that has replaced nothing itself, yet it is held to the earlier replacement:
    // the limit counts for the process and not for each service.
    auto service = makeService();
    EXPECT_EQ(readChannels(*service, {QStringLiteral("ch_b")}), QStringList{QStringLiteral("<failed>")});
    // Refused outright, where a write on a damaged file not yet replaced is accepted and stored in
    // the fresh one.
    EXPECT_FALSE(service->write(answer({item(QStringLiteral("ch_c"))})));
    EXPECT_TRUE(logHas(2, QStringLiteral("norvaneservice::OpDBService::moveDamagedFileAside"),
                       QStringLiteral("db damaged again, replaced once already, going on without it. path=") +
                           dbPath()));
    // The second damaged file must not take the place of the first copy.
    EXPECT_EQ(damagedCopy(), firstCopy);
    EXPECT_EQ(readChannels(*service, {QStringLiteral("ch_b")}), QStringList{QStringLiteral("<failed>")});
}

TEST_F(OpDbLifecycle, EveryDatabaseOfTheProcessMovesToTheFreshFile)
{
    {
        auto service = makeService();
        writeNow(*service, {item(QStringLiteral("ch_a"))});
    }
    ASSERT_TRUE(damageTablePage());
    // Both are opened before either has met the damage, so both start out on the file that is
    // about to be moved.
    auto finder = makeService();
    auto other = makeService(); // the other configuration's, open on the same file

    EXPECT_EQ(readChannels(*finder, {QStringLiteral("ch_a")}), QStringList{QStringLiteral("<failed>")});
    writeNow(*finder, {item(QStringLiteral("ch_x"))});
    // On its old connection `other` would go on reading the file set aside, which has no ch_x.
    // Finding the row shows that it has changed over to the fresh file, and the next two lines
    // show the same the other way round.
    EXPECT_EQ(readChannels(*other, {QStringLiteral("ch_x")}), QStringList{QStringLiteral("ch_x")});
    writeNow(*other, {item(QStringLiteral("ch_y"))});
    EXPECT_EQ(readChannels(*finder, {QStringLiteral("ch_y")}), QStringList{QStringLiteral("ch_y")});

    // Neither database's end loses what the other wrote to the fresh file.
    other.reset();
    EXPECT_EQ(dump(QStringLiteral("SELECT channel FROM norvaneOp ORDER BY channel")),
              QStringList({QStringLiteral("ch_x"), QStringLiteral("ch_y")}));
}

TEST_F(OpDbLifecycle, JobsStillQueuedAtShutdownAreRunFirst)
{
    const int kWrites = 200;
    {
        auto service = makeService();
        // Nothing waits for the worker here, so the end of the scope has to empty the queue. The
        // channel names ch_0 to ch_199 all differ, so no write updates another's row and the count
        // must be 200.
        for (int i = 0; i < kWrites; ++i)
            service->write(answer({item(QStringLiteral("ch_%1").arg(i))}));
    }
    EXPECT_EQ(dump(QStringLiteral("SELECT count(*) FROM norvaneOp")), QStringList{QString::number(kWrites)});
}

TEST_F(OpDbLifecycle, WorkerStuckAtShutdownIsLeftToFinish)
{
    auto service = makeService();
    vmolite::KDB blocker;
    ASSERT_TRUE(blocker.open(dbPath()));
    blocker.beginTransaction(); // holds the write lock: the job waits for it
    service->write(answer({item(QStringLiteral("late"))}));

    // The stop gives up after 50 ms while the job still waits for the blocker's lock. The worker
    // therefore outlives the service, and whatever it uses has to stay alive with it.
    platform::tuning::databaseStopWaitMs().set(50);
    service.reset(); // must neither abort nor lose the job
    EXPECT_TRUE(logHas(1, QStringLiteral("norvaneservice::OpDBService::stopWorker"),
                       QStringLiteral("db worker still busy after 50 ms, left running")));

    // Ending the transaction gives up the write lock, so the waiting job can go on.
    ASSERT_TRUE(blocker.endTransaction());
    // Once its job ran, the worker ends and what it kept is freed.
    EXPECT_TRUE(waitUntil(
        [&] {
            return logHas(3, QStringLiteral("norvaneservice::OpDBService::stopWorker"),
                          QStringLiteral("db worker left running has ended"));
        },
        kJobWaitMs));
    // Read only after the worker has logged its end, so the row must be there by now, though its
    // service is long gone.
    EXPECT_EQ(dump(QStringLiteral("SELECT channel FROM norvaneOp")), QStringList{QStringLiteral("late")});
}

// Puts the dropped table back in the job failure tests, with the UNIQUE key without which the
// insert's ON CONFLICT clause would fail.
const char kTable[] = "CREATE TABLE norvaneOp (id INTEGER PRIMARY KEY AUTOINCREMENT,channel VARCHAR(40) "
                      "COLLATE NOCASE NOT NULL,response text NOT NULL,dirty BOOLEAN NOT NULL,expire_at "
                      "BIGINT NOT NULL,extra_data TEXT NOT NULL,listen_change VARCHAR(60),mk_key "
                      "TEXT,lang VARCHAR(20),user_id VARCHAR(20),last_code BIGINT,version BIGINT "
                      "DEFAULT 0,UNIQUE(channel,lang, user_id))";

// A job whose table is gone logs the wrapper's error in its own words.
struct FailureCase
{
    const char* name;
    // Queues one job of the kind under test. The test calls it three times on the same service, so
    // it must be repeatable.
    std::function<void(OpDBService&)> post;
    const char* function;
    const char* message;
};

void PrintTo(const FailureCase& c, std::ostream* os)
{
    *os << c.name;
}

class OpDbJobFailures : public OpDbTest, public ::testing::WithParamInterface<FailureCase>
{
};

TEST_P(OpDbJobFailures, ThrownErrorIsLoggedAndTheJobEnds)
{
    auto service = makeService();
    // Drops the table behind the back of the running service, which has no job queued yet.
    ASSERT_EQ(dump(QStringLiteral("DROP TABLE norvaneOp")), QStringList());
    GetParam().post(*service);
    ASSERT_TRUE(service->waitForIdle(kJobWaitMs));
    EXPECT_TRUE(logHas(1, QLatin1String(GetParam().function), QLatin1String(GetParam().message)));
    // -1 stands for a job ended by the thrown error, whose own code, 1, appears in the message.
    EXPECT_TRUE(logHas(3, QLatin1String(GetParam().function), QStringLiteral("result -1")));

    // The connection is usable again: the next job after the table is back succeeds.
    ASSERT_EQ(dump(QLatin1String(kTable)), QStringList());
    writeNow(*service, {item(QStringLiteral("ch_a"))});
    EXPECT_EQ(readChannels(*service, {QStringLiteral("ch_a")}), QStringList{QStringLiteral("ch_a")});

    // A table that goes away after jobs ran on it fails the next job with
    // SQLite's own result, and the job after it, once the table is back, succeeds.
    GetParam().post(*service);
    ASSERT_TRUE(service->waitForIdle(kJobWaitMs));
    ASSERT_EQ(dump(QStringLiteral("DROP TABLE norvaneOp")), QStringList());
    GetParam().post(*service);
    ASSERT_TRUE(service->waitForIdle(kJobWaitMs));
    // Here 1 is SQLITE_ERROR, unlike the 1 in the lines about opening the database, which means
    // that the step succeeded.
    EXPECT_TRUE(logHas(3, QLatin1String(GetParam().function), QStringLiteral("result 1")));
    ASSERT_EQ(dump(QLatin1String(kTable)), QStringList());
    writeNow(*service, {item(QStringLiteral("ch_b"))});
    EXPECT_EQ(readChannels(*service, {QStringLiteral("ch_b")}), QStringList{QStringLiteral("ch_b")});
}

// Serves the Sku and Privilege cases alike: both changes carry the same list type, and the kind
// passed to onDataChanged alone picks the updater.
QVariant someChanges()
{
    return QVariant::fromValue(QList<rimdol::PrivilegeChangeInfo>{{QStringLiteral("p"), 0}});
}

// One case for each kind of job. The messages spell out the SQL with its placeholders, so a
// changed statement in the module has to be changed here too.
INSTANTIATE_TEST_SUITE_P(
    Cases, OpDbJobFailures,
    ::testing::Values(
        FailureCase{
            "Write",
            [](OpDBService& s) { s.write(OpDbTest::answer({OpDbTest::item(QStringLiteral("ch_a"))})); },
            "OpDataUpdater::Run",
            "insert or update CppSQLite3Exception happened. sql=INSERT INTO norvaneOp(channel, response, "
            "dirty, expire_at, extra_data, listen_change, mk_key, lang, user_id, last_code) VALUES(?, ?, 0, "
            "?, ?, ?, ?, ?, ?, ?) ON CONFLICT(channel, lang, user_id) DO UPDATE SET response = "
            "excluded.response, dirty = 0, expire_at = excluded.expire_at, extra_data = excluded.extra_data, "
            "listen_change = excluded.listen_change, mk_key = excluded.mk_key, last_code = "
            "excluded.last_code;, error=1, errorMsg=no such table: norvaneOp"},
        FailureCase{
            "Taint",
            [](OpDBService& s) {
                s.onDataChanged(DataChangeCenter::Taints,
                                QVariant::fromValue(QList<ExpirePayload>{{QStringLiteral("ch_a"), 1}}));
            },
            "OpDataTantUpdater::Run",
            "tants update CppSQLite3Exception happened. sql=UPDATE norvaneOp SET dirty=TRUE, version=? WHERE "
            "channel=? AND version <?, error=1, errorMsg=no such table: norvaneOp"},
        FailureCase{
            "Sku", [](OpDBService& s) { s.onDataChanged(DataChangeCenter::SkuChange, someChanges()); },
            "OpDataDirtyBySkuChangeUpdater::Run",
            "update dirty by sku change CppSQLite3Exception happened. sql=UPDATE norvaneOp SET dirty=TRUE "
            "WHERE (listen_change = ? OR listen_change LIKE ? OR listen_change LIKE ? OR listen_change LIKE "
            "?) "
            "AND user_id=?, error=1, errorMsg=no such table: norvaneOp"},
        FailureCase{"Privilege",
                    [](OpDBService& s) { s.onDataChanged(DataChangeCenter::PrivilegeChange, someChanges()); },
                    "OpDataDirtyByPrivilegeChangeUpdater::Run",
                    "update dirty by privilege change CppSQLite3Exception happened. sql=UPDATE norvaneOp SET "
                    "dirty=TRUE WHERE (listen_change = ? OR listen_change LIKE ? OR listen_change LIKE ? OR "
                    "listen_change LIKE ?) AND user_id=?, error=1, errorMsg=no such table: norvaneOp"}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

} // namespace
