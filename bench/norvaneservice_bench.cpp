// The newer service: a memory-cache answer, writing an answer to the
// operations database and the GUI thread's read of a code, each against the
// least work the same result needs (a map of parsed objects with one queued
// call, raw SQLite statements). The logging library is loaded as the sample
// host loads it, so the service's lines cost what they cost there.

#include "benchlogging.h"
#include "benchratioreporter.h"

#include "opsconfig/norvaneservice/configuration.h"
#include "opsconfig/norvaneservice/createconfiguration.h"
#include "opsconfig/norvaneservice/db/opdbservice.h"
#include "opsconfig/norvaneservice/infocollector.h"
#include "opsconfig/norvaneservice/knorvanelocalcache.h"
#include "opsconfig/norvaneservice/knorvaneserviceimp.h"
#include "opsconfig/norvaneservice/responseresult.h"

#include "host/kcoreapplication.h"
#include "qlx/i18n.h"
#include "qlx/qlxclock.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QMap>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Limits both the event-loop spins and the waits for the database's thread, so a lost answer ends
// a wait after a minute instead of hanging the run.
constexpr int kWaitMs = 60000;
// Goals: ratios of the same run.
constexpr double kMemoryAnswerGoal = 1.5;
constexpr double kWriteGoal = 1.5;
constexpr double kReadGoal = 3.0;

// The UNIQUE set over channel, lang and user_id is what the ON CONFLICT clause of kUpsert names;
// SQLite refuses to compile that upsert when no such constraint matches it. NOCASE on channel also
// makes the look-up by code ignore ASCII case.
const char kCreateTable[] =
    "CREATE TABLE IF NOT EXISTS norvaneOp (id INTEGER PRIMARY KEY AUTOINCREMENT,channel VARCHAR(40) COLLATE "
    "NOCASE NOT NULL,response text NOT NULL,dirty BOOLEAN NOT NULL,expire_at BIGINT NOT NULL,extra_data TEXT "
    "NOT NULL,listen_change VARCHAR(60),mk_key TEXT,lang VARCHAR(20),user_id VARCHAR(20),last_code "
    "BIGINT,version BIGINT DEFAULT 0,UNIQUE(channel,lang, user_id));";
// The same work as the service's write: every column but the key and the version.
const char kUpsert[] =
    "INSERT INTO norvaneOp(channel, response, dirty, expire_at, extra_data, listen_change, mk_key, lang, "
    "user_id, last_code) VALUES(?, ?, 0, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT(channel, lang, user_id) DO UPDATE "
    "SET response = excluded.response, dirty = 0, expire_at = excluded.expire_at, extra_data = "
    "excluded.extra_data, listen_change = excluded.listen_change, mk_key = excluded.mk_key, last_code = "
    "excluded.last_code";
// Takes one code per run, as IN holds a single placeholder. The last parameter is compared with
// expire_at, which RawDb::write stores in whole seconds, so it must be bound in seconds too.
const char kSelect[] =
    "SELECT channel, response, expire_at, extra_data, listen_change, mk_key FROM norvaneOp "
    "WHERE channel IN (?) AND lang=? AND user_id=? AND dirty=0 AND expire_at>=?";

// Rows are stored under this language and the raw select filters by it, so both sides must take it
// from here or the read finds nothing.
QString lang()
{
    return qlx::i18n::language(2, true);
}

// Padding to five digits gives code(7) as BENCH00007 and keeps codes the same length up to 99999,
// well above the 10,000 rows of the largest read.
QString code(int i)
{
    return QStringLiteral("BENCH%1").arg(i, 5, 10, QLatin1Char('0'));
}

// The same text goes into each row, so the rows differ only by their code. It must stay a valid
// JSON object, since the memory baseline parses it.
const QString kResponse = QStringLiteral(R"({"type":"toast","title":"a title","mk_key":"mk","rec_id":"r1"})");

// The expiry lies one day ahead on the qlx clock, the same clock the raw read uses for its current
// time, so a row does not expire while a benchmark runs.
OpChannelData row(int i)
{
    OpChannelData data;
    data.channel = code(i);
    data.response = kResponse;
    data.expireAt = QDateTime::fromMSecsSinceEpoch(qlx::currentMSecsSinceEpoch(), Qt::UTC).addDays(1);
    data.mkKey = QStringLiteral("mk");
    data.lang = lang();
    data.listenChange = QStringList{QStringLiteral("sku")};
    data.extraData = QJsonObject{{QStringLiteral("channel_code"), data.channel}};
    return data;
}

// Covers the same indexes as answer(count): codes(3) asks for BENCH00000 to BENCH00002, the
// channels that answer(3) holds.
QStringList codes(int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << code(i);
    return list;
}

// Tests the condition before the clock, so a result that is already there costs no event
// processing. Queued calls to this thread run only inside processEvents(), which returns at once
// when nothing is pending; the loop therefore spins without sleeping and adds no timer delay to
// the measured time.
template <typename Done> bool spinUntil(const Done& done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > kWaitMs)
            return false;
        QCoreApplication::processEvents();
    }
    return true;
}

// A raw connection on its own file, set up as the service sets up its own,
// with its upsert compiled once as the service keeps its own.
struct RawDb
{
    explicit RawDb(const QString& path)
    {
        sqlite3_open(path.toUtf8().constData(), &db);
        sqlite3_exec(db, "PRAGMA busy_timeout=5000; PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;",
                     nullptr, nullptr, nullptr);
        // The table has to exist before the next line, because SQLite resolves table and column
        // names while it compiles a statement.
        sqlite3_exec(db, kCreateTable, nullptr, nullptr, nullptr);
        sqlite3_prepare_v2(db, kUpsert, -1, &upsert, nullptr);
    }
    ~RawDb()
    {
        // Statements go before their connection: sqlite3_close() refuses with SQLITE_BUSY while
        // one is still open. Other statements prepared on db must likewise be finalized before
        // this object ends.
        sqlite3_finalize(upsert);
        sqlite3_close(db);
    }

    // One transaction spans the whole list, so there is a single commit whatever the row count.
    // Writing the same list again takes the DO UPDATE branch, so the table does not grow from one
    // iteration to the next.
    void write(const QList<OpChannelData>& rows)
    {
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        for (const OpChannelData& data : rows) {
            // These conversions stay inside the timed work on purpose of a like comparison: a row
            // starts as Qt types and must become UTF-8 before SQLite can store it.
            const QByteArray channel = data.channel.toUtf8();
            const QByteArray response = data.response.toUtf8();
            const QByteArray extra = QJsonDocument(data.extraData).toJson(QJsonDocument::Compact);
            const QByteArray listen = data.listenChange.join(QLatin1Char(',')).toUtf8();
            const QByteArray mk = data.mkKey.toUtf8();
            const QByteArray language = data.lang.toUtf8();
            // Parameter numbers start at 1 and count only the question marks. The dirty column is
            // a literal 0 in the SQL and takes no number, so response is 2 and expire_at is 3.
            // SQLITE_TRANSIENT makes SQLite copy the text.
            sqlite3_bind_text(upsert, 1, channel.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(upsert, 2, response.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int64(upsert, 3, data.expireAt.toSecsSinceEpoch());
            sqlite3_bind_text(upsert, 4, extra.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(upsert, 5, listen.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(upsert, 6, mk.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(upsert, 7, language.constData(), -1, SQLITE_TRANSIENT);
            // Bound as text and not left NULL: a UNIQUE constraint treats NULLs as different from
            // each other, so the conflict would not fire and each write would add new rows.
            sqlite3_bind_text(upsert, 8, "", -1, SQLITE_STATIC);
            sqlite3_bind_int64(upsert, 9, 0);
            sqlite3_step(upsert);
            // A stepped statement must be reset before it can be bound again; without this the
            // binds for the next row fail with SQLITE_MISUSE.
            sqlite3_reset(upsert);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }

    sqlite3* db = nullptr;
    sqlite3_stmt* upsert = nullptr;
};

// Feeds the service's write and the raw one alike, so both sides store equal rows for a given
// size.
norvaneservice::ResponseResult answer(int items)
{
    norvaneservice::ResponseResult result;
    for (int i = 0; i < items; ++i)
        result.items << row(i);
    return result;
}

// --- memory-cache answers -------------------------------------------------

void BM_MemoryCacheHit(benchmark::State& state)
{
    norvaneservice::KNorvaneServiceImp service;
    const QStringList asked = codes(int(state.range(0)));
    QList<norvaneservice::OpData> items;
    for (int i = 0; i < asked.size(); ++i)
        items << norvaneservice::OpData::fromChannelData(row(i));
    // Puts the answers straight into the service's memory cache, so the timed calls need neither
    // the database nor a server.
    service.localCache()->update(items);
    QObject receiver;
    int answered = 0;
    int lastStatus = -1;
    QString lastOrigin;
    const NorvaneServiceCallback callback(
        &receiver, [&](int status, const QString& origin, const QMap<QString, QJsonObject>&) {
            ++answered;
            lastStatus = status;
            lastOrigin = origin;
        });
    for (auto _ : state) {
        // Read before the request, so the wait also ends properly if the callback runs during the
        // call itself.
        const int before = answered;
        service.GetConfigAsync(asked, QString(), {}, callback);
        // The wait comes first in the condition, so status and origin are looked at only once this
        // round's answer has set them. An answer from another origin stops the benchmark instead
        // of being timed as a memory hit.
        if (!spinUntil([&] { return answered > before; }) || lastStatus != 0 ||
            lastOrigin != QLatin1String("memory_cache")) {
            state.SkipWithError("not answered from memory");
            break;
        }
    }
}

// Two parts of a hit that the service must do: its usage event and its one log line.
void BM_MemoryHitEvent(benchmark::State& state)
{
    norvaneservice::KNorvaneServiceImp service;
    const QStringList asked = codes(int(state.range(0)));
    // The collector is fetched once, outside the loop, so the timed part is the event and the
    // joining of the codes. A null configuration and a null collector end in the same error.
    norvaneservice::Configuration* config = norvaneservice::CreateConfiguration(&service, asked);
    norvaneservice::InfoCollector* collector = config ? config->infoCollector() : nullptr;
    if (!collector) {
        state.SkipWithError("no collector");
        return;
    }
    for (auto _ : state)
        collector->memoryCacheHit(asked.join(QLatin1Char(',')), 1);
}

// The wide string made from the codes is a temporary that lives until the end of the full call, so
// the pointer passed for %s stays valid while the line is written.
void BM_MemoryHitLogLine(benchmark::State& state)
{
    const QStringList asked = codes(int(state.range(0)));
    for (auto _ : state)
        LogLibBinding::instance().write(3, "", 0, "norvaneservice::KNorvaneServiceImp::GetConfigAsync",
                                        L"ambrel", L"%s hit cache",
                                        asked.join(QLatin1Char('-')).toStdWString().c_str());
}

// The same answer from a map of objects parsed beforehand, handed over in one queued call.
void BM_MemoryCacheHitBaseline(benchmark::State& state)
{
    // Parsing happens here, before timing; each round only copies the implicitly shared objects
    // into a new map.
    QMap<QString, QJsonObject> stored;
    const QStringList asked = codes(int(state.range(0)));
    for (const QString& c : asked)
        stored.insert(c, QJsonDocument::fromJson(kResponse.toUtf8()).object());
    QObject receiver;
    int answered = 0;
    for (auto _ : state) {
        QMap<QString, QJsonObject> map;
        for (const QString& c : asked)
            map.insert(c, stored.value(c));
        // The lambda owns its own copy of the map, as it runs later from the event loop. It counts
        // only a filled map, so a size of 0 would leave the wait below running to its limit.
        QMetaObject::invokeMethod(
            &receiver, [&answered, map] { answered += map.isEmpty() ? 0 : 1; }, Qt::QueuedConnection);
        // Can be read after the call is posted, because a queued call does not run before the
        // event loop is next processed.
        const int before = answered;
        spinUntil([&] { return answered > before; });
    }
}

// --- database writes ------------------------------------------------------

// The write handed to the database's thread and waited for. Beside each, untimed, an empty job
// handed over and waited for the same way: what a write costs before any row, in the same moments.
void BM_DatabaseWrite(benchmark::State& state)
{
    norvaneservice::OpDBService database;
    if (!database.Initialize()) {
        state.SkipWithError("no database");
        return;
    }
    // Built once before the loop, so making the rows is not part of the time.
    const norvaneservice::ResponseResult result = answer(int(state.range(0)));
    std::vector<double> handOffUs;
    for (auto _ : state) {
        database.write(result);
        // Without this wait the loop would time only the handing over of the job, and the jobs
        // would pile up on the worker.
        if (!database.waitForIdle(kWaitMs)) {
            state.SkipWithError("the write did not run");
            break;
        }
        // The queue has just become idle, so the second wait measures the trip to the thread and
        // back alone. It has its own clock because the benchmark's timer is paused.
        state.PauseTiming();
        QElapsedTimer clock;
        clock.start();
        database.waitForIdle(kWaitMs);
        handOffUs.push_back(double(clock.nsecsElapsed()) / 1e3);
        state.ResumeTiming();
    }
    std::sort(handOffUs.begin(), handOffUs.end());
    // Takes the upper middle of the sorted times: index 2, the third smallest, of four. With no
    // sample it reports -1, which makes main() leave out the hand-off line.
    state.counters["handoff_us"] = handOffUs.empty() ? -1 : handOffUs[handOffUs.size() / 2];
}

// Raw prepared upserts of the same rows in one transaction, on this thread.
void BM_DatabaseWriteBaseline(benchmark::State& state)
{
    // Declared before the connection and so destroyed after it: the database is closed by the time
    // its folder is removed.
    QTemporaryDir folder;
    RawDb raw(folder.filePath(QStringLiteral("raw.db")));
    const QList<OpChannelData> rows = answer(int(state.range(0))).items;
    for (auto _ : state)
        raw.write(rows);
}

// --- reads on the GUI thread ----------------------------------------------

void BM_DatabaseRead(benchmark::State& state)
{
    norvaneservice::OpDBService database;
    if (!database.Initialize()) {
        state.SkipWithError("no database");
        return;
    }
    database.write(answer(int(state.range(0))));
    // The rows are written on another thread, so they must be in place before the first read. If
    // they are not, the row count check in the loop reports it.
    database.waitForIdle(kWaitMs);
    // Picks a code from the middle of the stored range: BENCH00050 of 100 rows, BENCH05000 of
    // 10,000.
    const QStringList one = {code(int(state.range(0)) / 2)};
    for (auto _ : state) {
        QList<OpChannelData> rows;
        if (!database.query(one, &rows, false) || rows.size() != 1) {
            state.SkipWithError("the row was not read");
            break;
        }
    }
}

// One prepared select, bound and stepped per read, on a raw connection.
void BM_DatabaseReadBaseline(benchmark::State& state)
{
    QTemporaryDir folder;
    RawDb raw(folder.filePath(QStringLiteral("raw.db")));
    raw.write(answer(int(state.range(0))).items);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(raw.db, kSelect, -1, &statement, nullptr);
    // Both byte arrays must outlive the loop, since SQLITE_STATIC tells SQLite to keep the pointer
    // and not copy the text.
    const QByteArray one = code(int(state.range(0)) / 2).toUtf8();
    const QByteArray language = lang().toUtf8();
    for (auto _ : state) {
        sqlite3_bind_text(statement, 1, one.constData(), -1, SQLITE_STATIC);
        sqlite3_bind_text(statement, 2, language.constData(), -1, SQLITE_STATIC);
        sqlite3_bind_text(statement, 3, "", -1, SQLITE_STATIC);
        // Milliseconds become the seconds that expire_at holds; unscaled, the value would be about
        // a thousand times too large and the select would match no row.
        sqlite3_bind_int64(statement, 4, qlx::currentMSecsSinceEpoch() / 1000);
        int found = 0;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            OpChannelData data;
            // SQLite's text pointers hold only until the next step, reset or finalize, so the text
            // is copied into Qt strings at once.
            data.channel =
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
            data.response =
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 1)));
            data.extraData = QJsonDocument::fromJson(
                                 QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(statement, 3))))
                                 .object();
            // Keeps the compiler from dropping the decoding of a row that nothing else uses.
            benchmark::DoNotOptimize(data);
            ++found;
        }
        // Ends the read and makes the statement ready for the binds of the next iteration.
        sqlite3_reset(statement);
        if (found != 1) {
            state.SkipWithError("the row was not read");
            break;
        }
    }
    // Must come before raw is destroyed, or its sqlite3_close() would find a statement still open.
    sqlite3_finalize(statement);
}

} // namespace

int main(int argc, char** argv)
{
    // Stays alive for all of main(), and the check below stops the run without the logging
    // library, whose cost is part of what is measured.
    const bench::HostProcess process(argc, argv);
    if (!process.loggingLoaded())
        return 1;

    // One name per size: the ratios pair runs by name.
    const auto add = [](const char* name, void (*function)(benchmark::State&), int size, bool realTime) {
        // The size is both in the name and passed as state.range(0): size 20 gives
        // BM_MemoryCacheHit_20. The printing code below rebuilds these names from text, so a size
        // changed in one place must be changed in the other.
        benchmark::internal::Benchmark* b =
            benchmark::RegisterBenchmark((std::string(name) + "_" + std::to_string(size)).c_str(), function);
        b->Arg(size);
        if (realTime)
            b->UseRealTime();
    };
    for (int size : {1, 5, 20}) {
        add("BM_MemoryCacheHit", BM_MemoryCacheHit, size, false);
        add("BM_MemoryCacheHitBaseline", BM_MemoryCacheHitBaseline, size, false);
        add("BM_MemoryHitEvent", BM_MemoryHitEvent, size, false);
        add("BM_MemoryHitLogLine", BM_MemoryHitLogLine, size, false);
    }
    // The service writes on its worker thread: wall time counts.
    for (int size : {1, 10, 100}) {
        // Real time is asked for because the calling thread mostly waits here; its CPU time would
        // miss the work done on the worker.
        add("BM_DatabaseWrite", BM_DatabaseWrite, size, true);
        add("BM_DatabaseWriteBaseline", BM_DatabaseWriteBaseline, size, true);
    }
    for (int size : {100, 10000}) {
        add("BM_DatabaseRead", BM_DatabaseRead, size, false);
        add("BM_DatabaseReadBaseline", BM_DatabaseReadBaseline, size, false);
    }
    benchmark::Initialize(&argc, argv);
    BenchRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* n : {"1", "5", "20"})
        reporter.printRatio((std::string("memory-cache answer of ") + n +
                             " codes vs a map of parsed objects and one queued call")
                                .c_str(),
                            std::string("BM_MemoryCacheHit_") + n,
                            std::string("BM_MemoryCacheHitBaseline_") + n, kMemoryAnswerGoal);
    for (const char* n : {"1", "5", "20"}) {
        // Times come back in seconds, hence the factor 1e6 for printing microseconds.
        const double hit = reporter.realTime(std::string("BM_MemoryCacheHit_") + n);
        const double event = reporter.realTime(std::string("BM_MemoryHitEvent_") + n);
        const double line = reporter.realTime(std::string("BM_MemoryHitLogLine_") + n);
        const double bare = reporter.realTime(std::string("BM_MemoryCacheHitBaseline_") + n);
        // Prints only when all four times are usable and the divisor is above zero. With a hit of
        // 12 us, an event of 3, a log line of 4 and a baseline of 4, the last figure is (12 - 3 -
        // 4) / 4 = 1.25.
        if (hit >= 0 && event >= 0 && line >= 0 && bare > 0)
            std::printf(
                "memory-cache answer of %s codes: %.2f us, of which %.2f us its usage event and %.2f us "
                "its log line; without them %.2f x the baseline\n",
                n, hit * 1e6, event * 1e6, line * 1e6, (hit - event - line) / bare);
    }
    for (const char* n : {"1", "10", "100"})
        reporter.printRatio(
            (std::string("database write of ") + n + " items vs raw upserts in one transaction").c_str(),
            std::string("BM_DatabaseWrite_") + n, std::string("BM_DatabaseWriteBaseline_") + n, kWriteGoal);
    // The database thread is the service's design: no write runs on the caller's thread.
    for (const char* n : {"1", "10", "100"}) {
        const std::string function = std::string("BM_DatabaseWrite_") + n;
        const double write = reporter.realTime(function);
        const double raw = reporter.realTime(std::string("BM_DatabaseWriteBaseline_") + n);
        // The counter is in microseconds and is brought to seconds to match the other times. A
        // write of 60 us with a hand-off of 20 against 32 raw gives (60 - 20) / 32 = 1.25.
        const double handOff = reporter.counterValue(function, "handoff_us") / 1e6;
        if (handOff >= 0 && write >= 0 && raw > 0)
            std::printf("database write of %s items: %.1f us, of which %.1f us (median) the hand-off to the "
                        "database thread and back; without it %.2f x raw upserts\n",
                        n, write * 1e6, handOff * 1e6, (write - handOff) / raw);
    }
    for (const char* n : {"100", "10000"})
        reporter.printRatio(
            (std::string("read of 1 code among ") + n + " rows vs raw prepared select").c_str(),
            std::string("BM_DatabaseRead_") + n, std::string("BM_DatabaseReadBaseline_") + n, kReadGoal);
    benchmark::Shutdown();
    return 0;
}
