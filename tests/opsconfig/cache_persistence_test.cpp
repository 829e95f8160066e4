// The settings cache: what is stored, what a new process answers from it, and
// which stored records it must not use.

#include "cachetest.h"

#include "support/childrole.h"
#include "support/eventloop.h"
#include "support/logcapture.h"

#include "opsconfig/knorvaneinfocollector.h"
#include "opsconfig/knorvanerecordcodec.h"
#include "opsconfig/knorvanereplyhanlder.h"
#include "opsconfig/norvanecachekey.h"
#include "qlx/kpluginssettings.h"
#include "qlx/mlavo.h"
#include "qlx/qlxclock.h"
#include "testing/clocktesting.h"
#include "testing/platformstate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcessEnvironment>
#include <QSettings>

using namespace testsupport;

namespace {

const QString kCode = QStringLiteral("AMBC01");
const QByteArray kOtherKey = QByteArrayLiteral("0123456789abcdef0123456789abcdef");
const char kChildHomeVariable[] = "AMBREL_CACHE_CHILD_HOME";
const char kChildCodeVariable[] = "AMBREL_CACHE_CHILD_CODE";
const int kChildProcessTimeoutMs = 60000;

// Second processes of the suite on the parent's home folder. One stores an answer for the code as a
// client of its own would; the other answers 0 when the code's stored record is marked dirty, 1 when not.
int storeAnswerInTheParentsHome()
{
    platform::testing::setHomeFolder(qEnvironmentVariable(kChildHomeVariable));
    const QString code = qEnvironmentVariable(kChildCodeVariable);
    KNorvaneConfig client;
    client._saveCache(code, qlx::currentDateTime().addSecs(600), {CacheTest::config(code)},
                      {CacheTest::reportMap(code)}, {}, QStringLiteral("u1"));
    return 0;
}

int storedRecordIsDirty()
{
    platform::testing::setHomeFolder(qEnvironmentVariable(kChildHomeVariable));
    qlx::KPluginsSettings settings;
    settings.beginGroup(KNorvaneConfig::settingsGroup(qEnvironmentVariable(kChildCodeVariable)));
    return settings.value(QStringLiteral("dirty")).toBool() ? 0 : 1;
}

const ChildRole kStoreAnswer("norvane-store-answer", &storeAnswerInTheParentsHome);
const ChildRole kStoredDirty("norvane-stored-dirty", &storedRecordIsDirty);

// Encrypts as the cache does, so that tests can plant records. The cipher gets no key length, so
// the caller must pass a key of 32 bytes.
QByteArray aes(const QByteArray& plain, const QByteArray& key)
{
    // The padding adds 1 to 16 bytes, so the result is longer than the input: 16 bytes become 32.
    QByteArray cipher(qlx::mlavo::GetAesEncryptResultLen(plain.size()), '\0');
    const int written = qlx::mlavo::Aes256EcbPkcs5paddingEncrypt(
        reinterpret_cast<const unsigned char*>(plain.constData()), plain.size(),
        reinterpret_cast<const unsigned char*>(key.constData()),
        reinterpret_cast<unsigned char*>(cipher.data()));
    // Cuts the buffer to what was written. A negative result counts as 0 and gives an empty array.
    cipher.truncate(qMax(written, 0));
    return cipher;
}

QByteArray unAes(const QByteArray& cipher, const QByteArray& key)
{
    // Taking the padding off can only shorten the text, so a buffer of the cipher's size is
    // enough.
    QByteArray plain(cipher.size(), '\0');
    const int length = qlx::mlavo::Aes256EcbPkcs5paddingDecrypt(
        reinterpret_cast<const unsigned char*>(cipher.constData()), cipher.size(),
        reinterpret_cast<const unsigned char*>(key.constData()),
        reinterpret_cast<unsigned char*>(plain.data()));
    // A failed decryption ends as an empty array. The test of the key setting relies on this to
    // show that a key does not fit.
    plain.truncate(qMax(length, 0));
    return plain;
}

// QJsonObject keeps its keys sorted, so equal objects give equal bytes whatever the order of
// insertion. That allows the byte comparison with the decrypted data.
QByteArray compact(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

class CachePersistence : public CacheTest
{
protected:
    // A client as a new process of the suite would make it, on the same settings file.
    void restartClient()
    {
        // Destroying the old client first matters: a plain assignment would build the new one
        // while the old one is still alive. The answers kept in memory go with it and the settings
        // file stays.
        m_client.reset();
        m_client = std::make_unique<KNorvaneConfig>();
    }

    // The events that report a record read from the settings, narrowed first by type and then by
    // code.
    QList<CapturedEvent> localCacheEvents(const QString& code) const
    {
        const auto loaded = eventsWith(m_events.events(), QStringLiteral("norvane_get_data_result"),
                                       QStringLiteral("type"), QStringLiteral("fromlocalcache"));
        return eventsWith(loaded, QStringLiteral("norvane_get_data_result"), QStringLiteral("code"), code);
    }
};

TEST_F(CachePersistence, ANewProcessAnswersFromTheSettingsWithoutAskingTheService)
{
    writeItem(kCode);
    const ReceivedAnswer first = fetch(kCode);
    ASSERT_EQ(first.status, NorVaneStatus::Success);
    ASSERT_EQ(first.objects.size(), 1);
    ASSERT_EQ(m_server.postCount(), 1);

    restartClient();
    // Clears the first client's events, so that what is counted below belongs to the new client.
    m_events.clear();
    const ReceivedAnswer second = fetch(kCode);
    const ReceivedAnswer third = fetch(kCode);
    EXPECT_EQ(second.status, NorVaneStatus::Success);
    EXPECT_EQ(second.objects, first.objects);
    EXPECT_EQ(third.objects, first.objects);
    EXPECT_EQ(m_server.postCount(), 1) << "the stored answer was not used";
    // Both fetches count as answered from the cache, although just the first of them had to read
    // the settings.
    EXPECT_EQ(m_client->collector()->cacheCount(), 2);

    const auto loaded = eventsWith(m_events.events(), QStringLiteral("norvane_get_data_result"),
                                   QStringLiteral("type"), QStringLiteral("fromlocalcache"));
    ASSERT_EQ(loaded.size(), 1) << "the record is read from the settings once, then kept in memory";
    // The elapsed time differs from run to run, so it is compared with itself here. This checks
    // the set of fields, and the conversion below checks that the value is a number.
    EXPECT_TRUE(hasExactFields(
        loaded.first(), {{QStringLiteral("backend"), QStringLiteral("solvix")},
                         {QStringLiteral("code"), kCode},
                         {QStringLiteral("type"), QStringLiteral("fromlocalcache")},
                         {QStringLiteral("elapse"), fieldValue(loaded.first(), QStringLiteral("elapse"))}}));
    bool isNumber = false;
    fieldValue(loaded.first(), QStringLiteral("elapse")).toLongLong(&isNumber);
    EXPECT_TRUE(isNumber);
    EXPECT_EQ(loaded.first().first, 1000u);
    EXPECT_EQ(loaded.first().second, 0u);
    EXPECT_EQ(loaded.first().probability, 1.0);
}

TEST_F(CachePersistence, StoredRecordHasTheSuitesKeysAndFormats)
{
    // The 400 milliseconds are there to be dropped: with an age of 300 seconds the expiry falls on
    // 09:31:53.400 and is stored as 09:31:53.
    const QDateTime now(QDate(2026, 3, 14), QTime(9, 26, 53, 400));
    // The clock must be fixed before the fetch, because the expiry is worked out from the time of
    // the answer.
    platform::testing::setCurrentDateTime(now);
    QJsonObject whole = item(kCode);
    whole.insert(QStringLiteral("listen_change"), QJsonArray{QStringLiteral("sku"), QStringLiteral("vip")});
    whole.insert(QStringLiteral("max_age_sec"), 300);
    writeFixture(kCode, whole);
    const ReceivedAnswer answer = fetch(kCode);
    ASSERT_EQ(answer.objects.size(), 1);

    // Reads the file as raw bytes, not through the settings class, so that a readable title or
    // record id would be found wherever it stands.
    QFile file(qlx::KPluginsSettings::filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray raw = file.readAll();
    EXPECT_FALSE(raw.contains("title of")) << "configuration data stored in the clear";
    EXPECT_FALSE(raw.contains("rec-AMBC01"));

    const QByteArray data = stored(kCode, QStringLiteral("data")).toByteArray();
    const QByteArray expected =
        compact(QJsonObject{{QStringLiteral("values"), QJsonArray{answer.objects.first()}}});
    // Undoes the storing step by step, Base64 first and then the cipher, and compares with the
    // answer wrapped in a "values" array.
    EXPECT_EQ(unAes(QByteArray::fromBase64(data), defaultNorvaneCacheKey()), expected)
        << "not Base64 of AES-256-ECB with the shipped key";
    EXPECT_EQ(stored(kCode, QStringLiteral("expired")).toByteArray(), QByteArray("2026-03-14 09:31:53"));
    EXPECT_EQ(stored(kCode, QStringLiteral("dirty")).toBool(), false);
    EXPECT_EQ(stored(kCode, QStringLiteral("tantVersion")).toLongLong(), 0);
    EXPECT_EQ(stored(kCode, QStringLiteral("user")).toString(), QStringLiteral("u1"));
    EXPECT_EQ(stored(kCode, QStringLiteral("sensitive")).toStringList(),
              (QStringList{QStringLiteral("sku"), QStringLiteral("vip")}));
    // The report maps are read back with Base64 alone, while "data" needs the key as well.
    const QJsonObject dc =
        QJsonDocument::fromJson(QByteArray::fromBase64(stored(kCode, QStringLiteral("dc")).toByteArray()))
            .object();
    const QJsonArray maps = dc.value(QStringLiteral("values")).toArray();
    ASSERT_EQ(maps.size(), 1);
    EXPECT_EQ(maps.first().toObject().value(QStringLiteral("channel_code")), kCode);
    EXPECT_EQ(maps.first().toObject().value(QStringLiteral("material_id")), QStringLiteral("101"));
}

TEST_F(CachePersistence, TheCacheKeyComesFromTheSettings)
{
    {
        qlx::KPluginsSettings settings;
        settings.setValue(QStringLiteral("ambrel/norvaneCacheKey"), QString::fromLatin1(kOtherKey.toHex()));
    }
    restartClient();
    save(kCode, {kCode});
    const QByteArray data = QByteArray::fromBase64(stored(kCode, QStringLiteral("data")).toByteArray());
    EXPECT_TRUE(unAes(data, defaultNorvaneCacheKey()).isEmpty());
    EXPECT_TRUE(QJsonDocument::fromJson(unAes(data, kOtherKey)).isObject());

    // A key that is not 32 bytes falls back to the shipped one, with a warning.
    {
        qlx::KPluginsSettings settings;
        settings.setValue(QStringLiteral("ambrel/norvaneCacheKey"), QStringLiteral("abcd"));
    }
    restartClient();
    save(kCode, {kCode});
    EXPECT_TRUE(logContains(QStringLiteral("cache key setting is not 64 hexadecimal digits")));
    EXPECT_TRUE(QJsonDocument::fromJson(
                    unAes(QByteArray::fromBase64(stored(kCode, QStringLiteral("data")).toByteArray()),
                          defaultNorvaneCacheKey()))
                    .isObject());
}

// The client keeps its settings open from its first look-up on, while other processes of the suite
// use the same file: it sees their answers, and they see its marks as soon as it made them.
TEST_F(CachePersistence, OpenSettingsSeeAnotherProcessWritesAndShowTheirOwnAtOnce)
{
    ASSERT_FALSE(answersFromCache(kCode)) << "nothing is stored yet";
    QProcessEnvironment environment;
    environment.insert(QLatin1String(kChildHomeVariable), homePath());
    environment.insert(QLatin1String(kChildCodeVariable), kCode);
    ChildRun child = runChildRole("norvane-store-answer", environment, kChildProcessTimeoutMs);
    ASSERT_TRUE(child.finished) << child.output.constData();
    ASSERT_EQ(child.exitCode, 0) << child.output.constData();

    QList<QJsonObject> objects;
    EXPECT_TRUE(answersFromCache(kCode, QLatin1String(kUser), &objects));
    EXPECT_EQ(objects, QList<QJsonObject>{config(kCode)});

    m_client->onGotTaints({TaintItem{false, kCode, 5}});
    child = runChildRole("norvane-stored-dirty", environment, kChildProcessTimeoutMs);
    ASSERT_TRUE(child.finished) << child.output.constData();
    EXPECT_EQ(child.exitCode, 0) << "the other process does not see the mark";
}

// Saving an answer drops the stored records that can no longer answer, so the file holds what the
// longest allowed age brings, however many codes were asked over time.
TEST_F(CachePersistence, SavingDropsRecordsThatCanNoLongerAnswer)
{
    const QDateTime now = qlx::currentDateTime();
    const auto storedWithExpiry = [this](const QString& code, const QDateTime& expiry) {
        NorvaneCacheRecord stored = record({code});
        stored.expiry = expiry;
        store(code, stored);
    };
    storedWithExpiry(QStringLiteral("GOOD"), now.addSecs(60));
    storedWithExpiry(QStringLiteral("DIRTY"), now.addSecs(60));
    setStored(QStringLiteral("DIRTY"), QStringLiteral("dirty"), true);
    storedWithExpiry(QStringLiteral("PAST"), now.addSecs(-1));
    storedWithExpiry(QStringLiteral("FAR"), now.addSecs(KNorvaneReplyHanlder::LongestMaxAgeSeconds + 3600));
    storedWithExpiry(QStringLiteral("NOEXPIRY"), now.addSecs(60));
    removeStored(QStringLiteral("NOEXPIRY"), QStringLiteral("expired"));
    storedWithExpiry(QStringLiteral("BADEXPIRY"), now.addSecs(60));
    setStored(QStringLiteral("BADEXPIRY"), QStringLiteral("expired"), QByteArray("soon"));
    // A reply's diagnostic without an answer is no record.
    setStored(QStringLiteral("RESPONSE"), QStringLiteral("response"), QStringLiteral("500\tbusy"));
    // The code being saved is kept whatever its group held.
    storedWithExpiry(kCode, now.addSecs(-1));

    save(kCode, {kCode});

    QSettings file(qlx::KPluginsSettings::filePath(), QSettings::IniFormat);
    file.beginGroup(QStringLiteral("norvane"));
    QStringList groups = file.childGroups();
    groups.sort();
    EXPECT_EQ(groups, (QStringList{kCode, QStringLiteral("DIRTY"), QStringLiteral("GOOD"),
                                   QStringLiteral("RESPONSE")}));
    EXPECT_TRUE(answersFromCache(QStringLiteral("GOOD")));
    EXPECT_TRUE(answersFromCache(kCode));
}

// A stored "data" that is not an answer makes the request go to the service,
// not an empty success.
TEST_F(CachePersistence, UnreadableStoredDataIsAMiss)
{
    const QByteArray valid = compact(record({QStringLiteral("x")}).data);
    // The cases break the record at different stages of reading: the Base64, the decryption, the
    // JSON and the "values" entry. Cut to 16 bytes, the cipher text is still one whole block but
    // has lost its padding. With 10 bytes it is not even a block.
    const struct
    {
        const char* name;
        QByteArray data;
    } cases[] = {
        {"not Base64", QByteArrayLiteral("@@ not base64 @@")},
        {"another key", aes(valid, kOtherKey).toBase64()},
        {"not JSON", aes("not json at all", defaultNorvaneCacheKey()).toBase64()},
        {"JSON without values", aes("{\"other\":1}", defaultNorvaneCacheKey()).toBase64()},
        {"cut to one block", aes(valid, defaultNorvaneCacheKey()).left(16).toBase64()},
        {"shorter than a block", aes(valid, defaultNorvaneCacheKey()).left(10).toBase64()},
        {"empty", QByteArray()},
    };
    int posts = 0;
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString code = QStringLiteral("AMBCX%1").arg(++index);
        writeItem(code);
        // The record is stored whole and then just its data is replaced, so its expiry, user and
        // mark cannot be the cause of the miss.
        store(code, record({QStringLiteral("stale")}));
        setStored(code, QStringLiteral("data"), c.data);
        clearCapturedLog();

        EXPECT_FALSE(answersFromCache(code));
        const ReceivedAnswer answer = fetch(code);
        // One more request per case: the broken record must not answer, and the lookup before it
        // must not have asked the service.
        EXPECT_EQ(m_server.postCount(), ++posts);
        EXPECT_EQ(answer.status, NorVaneStatus::Success);
        ASSERT_EQ(answer.objects.size(), 1);
        // The code shows that the answer came from the service. The planted record carries "stale"
        // instead.
        EXPECT_EQ(answer.objects.first().value(QStringLiteral("channel_code")), code);
        EXPECT_TRUE(logContains(QStringLiteral("stored answer unreadable; not used")));
    }
    // A record that could not be read must not be reported as loaded from the local cache.
    EXPECT_TRUE(localCacheEvents(QStringLiteral("AMBCX1")).isEmpty());

    // The reply replaced the broken record: a new process uses it.
    restartClient();
    QList<QJsonObject> objects;
    ASSERT_TRUE(answersFromCache(QStringLiteral("AMBCX1"), QLatin1String(kUser), &objects));
    EXPECT_EQ(objects.first().value(QStringLiteral("channel_code")), QStringLiteral("AMBCX1"));
}

TEST_F(CachePersistence, AnswerIsForItsUserInAnyLetterCase)
{
    // One answer is kept in memory and the other just stored, so the user is checked on both ways
    // to an answer.
    save(kCode, {kCode}, {}, QStringLiteral("AbC"));
    store(QStringLiteral("AMBC02"), record({QStringLiteral("AMBC02")}, {}, QStringLiteral("AbC")));
    // Letter case is ignored but nothing is trimmed: "AbC " with its trailing space is another
    // user, and so is the empty name.
    const struct
    {
        const char* user;
        bool answered;
    } cases[] = {{"AbC", true}, {"abc", true}, {"ABC", true}, {"abd", false}, {"", false}, {"AbC ", false}};
    for (const QString& code : {kCode, QStringLiteral("AMBC02")}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(code.toStdString() + " for user '" + c.user + "'");
            clearCapturedLog();
            EXPECT_EQ(answersFromCache(code, QLatin1String(c.user)), c.answered);
            // The line names the asking user and then the owner, and is expected exactly on a
            // miss. The later misses still name AbC, so a miss for one user does not drop the
            // answer.
            EXPECT_EQ(
                logHasLine(QStringLiteral("[KNorvaneConfig::_tryCache] user changed %1 AbC").arg(c.user),
                           QStringLiteral("info")),
                !c.answered);
        }
    }
}

TEST_F(CachePersistence, ANewAnswerReplacesTheKeptOneAlreadyHandedOut)
{
    const auto titles = [](const QList<QJsonObject>& objects) {
        QStringList list;
        for (const QJsonObject& object : objects)
            list << object.value(QStringLiteral("title")).toString();
        return list;
    };
    QList<QJsonObject> objects;
    save(QStringLiteral("AMBC31"), {QStringLiteral("AMBC31")});
    // The first answer has to be handed out before it is replaced. Otherwise a list prepared for
    // earlier callers and left in use would go unnoticed.
    ASSERT_TRUE(answersFromCache(QStringLiteral("AMBC31"), QLatin1String(kUser), &objects));
    const QStringList first = titles(objects);
    ASSERT_EQ(first.size(), 1);

    // Saved under the same code, with two objects in place of one. The old title must be gone and
    // not be joined by the new ones.
    save(QStringLiteral("AMBC31"), {QStringLiteral("AMBC32"), QStringLiteral("AMBC33")});
    ASSERT_TRUE(answersFromCache(QStringLiteral("AMBC31"), QLatin1String(kUser), &objects));
    EXPECT_EQ(titles(objects),
              (QStringList{QStringLiteral("title of AMBC32"), QStringLiteral("title of AMBC33")}));
}

TEST_F(CachePersistence, AnswerIsGoodUntilTheEndOfItsExpirySecond)
{
    const QDateTime start(QDate(2026, 3, 14), QTime(9, 26, 53));
    for (const bool fromSettings : {false, true}) {
        SCOPED_TRACE(fromSettings ? "read from the settings" : "kept in memory");
        // Sets the clock back, since the round before left it 601 seconds ahead.
        platform::testing::setCurrentDateTime(start);
        const QString code = fromSettings ? QStringLiteral("AMBC11") : QStringLiteral("AMBC12");
        save(code, {code});
        if (fromSettings) {
            m_client.reset();
            m_client = std::make_unique<KNorvaneConfig>();
        }
        // The saved answer has an age of 600 seconds. Made at 09:26:53, it still answers at
        // 09:36:53 and is a miss from 09:36:54.
        platform::testing::setCurrentDateTime(start.addSecs(600));
        EXPECT_TRUE(answersFromCache(code)) << "expired at its own second";
        platform::testing::setCurrentDateTime(start.addSecs(601));
        EXPECT_FALSE(answersFromCache(code));
    }
}

TEST_F(CachePersistence, StoredRecordWithoutUsableExpiryOrMarkedDirtyIsAMiss)
{
    // A case changes one key of a record that is otherwise good. The malformed dates in 2099
    // cannot be misses just because their time has passed.
    const struct
    {
        const char* name;
        const char* key;
        QVariant value; // invalid: the key is removed
    } cases[] = {
        {"no expiry", "expired", QVariant()},
        {"unreadable expiry", "expired", QByteArrayLiteral("14.03.2026 09:26")},
        {"expired yesterday", "expired",
         qlx::currentDateTime().addDays(-1).toString("yyyy-MM-dd HH:mm:ss").toUtf8()},
        {"day that does not exist", "expired", QByteArrayLiteral("2099-02-30 09:00:00")},
        {"hour past the day", "expired", QByteArrayLiteral("2099-03-14 24:00:00")},
        {"letter among the digits", "expired", QByteArrayLiteral("2099-03-14 09:3x:00")},
        {"dirty", "dirty", true},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString code = QStringLiteral("AMBC2%1").arg(++index);
        store(code, record({code}));
        if (c.value.isValid())
            setStored(code, QLatin1String(c.key), c.value);
        else
            removeStored(code, QLatin1String(c.key));
        EXPECT_FALSE(answersFromCache(code));
    }
    // The control for the table: if record() itself gave something unusable, the cases above would
    // pass for the wrong reason.
    store(QStringLiteral("AMBC29"), record({QStringLiteral("AMBC29")}));
    EXPECT_TRUE(answersFromCache(QStringLiteral("AMBC29"))) << "the unchanged record must be a hit";
}

// An edited file, or one written under a wrong clock, must not be served for ever.
TEST_F(CachePersistence, StoredExpiryBeyondTheLongestAgeCountsAsExpired)
{
    constexpr qint64 kLongest = KNorvaneReplyHanlder::LongestMaxAgeSeconds;
    // The cases keep an hour below the limit and a day above it, so the time the test itself takes
    // cannot move one across the edge.
    const struct
    {
        const char* name;
        qint64 aheadSeconds;
        bool answered;
    } cases[] = {
        {"a day ahead", 24 * 3600, true},
        {"just within the longest age", kLongest - 3600, true},
        {"a day beyond the longest age", kLongest + 24 * 3600, false},
        {"a century ahead", 100 * kLongest, false},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString code = QStringLiteral("AMBC4%1").arg(++index);
        store(code, record({code}));
        // Overwrites the expiry in the format the cache stores, leaving the length of time ahead
        // as the one thing that can decide.
        setStored(code, QStringLiteral("expired"),
                  qlx::currentDateTime().addSecs(c.aheadSeconds).toString("yyyy-MM-dd HH:mm:ss").toUtf8());
        EXPECT_EQ(answersFromCache(code), c.answered);
    }
}

// Every process of the suite parses the whole settings file: one large answer must not grow it.
TEST_F(CachePersistence, AnswerOverTheRecordLimitIsAnsweredButNotStored)
{
    store(kCode, record({kCode}));
    setStored(kCode, QStringLiteral("dirty"), true); // an older record, due for a new answer
    // The padding alone has as many characters as the limit has bytes, so the whole answer is over
    // it even before Base64 makes four characters of every three bytes.
    const QString pad(KNorvaneRecordCodec::MaxStoredRecordBytes, QLatin1Char('x'));
    writeItem(kCode, {{QStringLiteral("pad"), pad}});

    const ReceivedAnswer large = fetch(kCode);
    ASSERT_EQ(large.status, NorVaneStatus::Success);
    ASSERT_EQ(large.objects.size(), 1);
    // The older record must go as well, or the settings would keep data that the newer answer has
    // replaced.
    EXPECT_FALSE(stored(kCode, QStringLiteral("data")).isValid()) << "the older record is gone too";
    EXPECT_TRUE(logContains(QStringLiteral("answer over the cache's record limit; answered, not cached")));
    const QString file = QDir(homePath()).filePath(QStringLiteral("settings/plugins.ini"));
    EXPECT_LT(QFileInfo(file).size(), KNorvaneRecordCodec::MaxStoredRecordBytes);

    // With a new client nothing can come from memory, so the second request shows that the
    // settings hold no answer either.
    restartClient();
    EXPECT_EQ(fetch(kCode).objects.size(), 1);
    EXPECT_EQ(m_server.postCount(), 2) << "nothing was kept to answer from";

    writeItem(kCode);
    fetch(kCode);
    EXPECT_TRUE(stored(kCode, QStringLiteral("data")).isValid()) << "a small answer is kept again";
    EXPECT_TRUE(answersFromCache(kCode));
}

TEST_F(CachePersistence, SeveralPartCodeGivesEachPartItsOwnReport)
{
    // Reports one show for the code and returns the channels of the events this made. Events and
    // log are cleared first, so a call does not see what an earlier one left.
    const auto showsOf = [this](const QString& code) {
        m_events.clear();
        clearCapturedLog();
        m_client->collectShow(code, {}, ProbabiltyLevelNormal, QString());
        QStringList channels;
        for (const CapturedEvent& event : m_events.named(QStringLiteral("norvane_show")))
            channels << fieldValue(event, QStringLiteral("channel_code"));
        return channels;
    };
    // "sc" has no report map of its own; "SB" matches its part without regard to case.
    save(QStringLiteral("SA,sb,SC"), {QStringLiteral("SA"), QStringLiteral("SB")});
    EXPECT_EQ(showsOf(QStringLiteral("SA,sb,SC")), (QStringList{QStringLiteral("SA"), QStringLiteral("SB")}));
    EXPECT_EQ(showsOf(QStringLiteral("SA")), QStringList{QStringLiteral("SA")});
    EXPECT_EQ(showsOf(QStringLiteral("sb")), QStringList{QStringLiteral("SB")});
    EXPECT_EQ(showsOf(QStringLiteral("SC")), QStringList());
    // showsOf() clears the log on every call, so this looks at the call for "SC" just above.
    EXPECT_FALSE(logContains(QStringLiteral("not found"))) << "a part without match still has its entry";

    // In a new process the split follows the first read of the stored record.
    store(QStringLiteral("SD,SE"), record({QStringLiteral("SD"), QStringLiteral("SE")}));
    m_client.reset();
    m_client = std::make_unique<KNorvaneConfig>();
    // The stored record has not been read yet, so the new client knows no part called "SE". The
    // lookup below loads and splits it, and the same call then finds its channel.
    EXPECT_TRUE(showsOf(QStringLiteral("SE")).isEmpty());
    EXPECT_TRUE(answersFromCache(QStringLiteral("SD,SE")));
    EXPECT_EQ(showsOf(QStringLiteral("SE")), QStringList{QStringLiteral("SE")});
    EXPECT_EQ(showsOf(QStringLiteral("SD,SE")), (QStringList{QStringLiteral("SD"), QStringLiteral("SE")}));
}

// Codes come from web pages too: each is one group right below "norvane",
// whatever its characters, so the marking after a sign-out reaches it.
TEST_F(CachePersistence, EveryCodeIsOneGroupBelowNorvane)
{
    // Slashes and backslashes separate groups in QSettings, so unescaped they would nest a record
    // or move it. "a%2Fb" is what escaping "a/b" could give, so the two must not meet in one
    // group, and an empty code must not put its keys straight into "norvane".
    const QStringList codes{QStringLiteral("AMB1,AMB2"), QStringLiteral("a/b"),   QStringLiteral("a%2Fb"),
                            QStringLiteral("..\\up"),    QStringLiteral("/lead"), QStringLiteral("x//y/"),
                            QStringLiteral("%"),         QStringLiteral(""),      QStringLiteral("AMB;C")};
    for (const QString& code : codes)
        save(code, {QStringLiteral("C")});

    // Opens the file with plain QSettings, to see the groups as they are written and not through
    // the cache's own naming.
    QSettings file(qlx::KPluginsSettings::filePath(), QSettings::IniFormat);
    file.beginGroup(QStringLiteral("norvane"));
    // As many groups as codes means that no two codes share one.
    EXPECT_EQ(file.childGroups().size(), codes.size())
        << file.childGroups().join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(file.childKeys().isEmpty()) << "a record was stored straight in \"norvane\"";
    for (const QString& plain : {QStringLiteral("AMB1,AMB2"), QStringLiteral("AMB;C")})
        EXPECT_TRUE(file.childGroups().contains(plain)) << "plain codes keep their group name";
    for (const QString& group : file.childGroups()) {
        file.beginGroup(group);
        // A group inside a record's group would mean that a separator in the code got through.
        EXPECT_TRUE(file.childGroups().isEmpty()) << group.toStdString();
        file.endGroup();
    }
    file.endGroup();

    // The new client has no answers in memory, so the lookups below must find the records by
    // turning each code into its group name again.
    m_client.reset();
    m_client = std::make_unique<KNorvaneConfig>();
    for (const QString& code : codes) {
        SCOPED_TRACE(code.toStdString());
        QList<QJsonObject> objects;
        EXPECT_TRUE(answersFromCache(code, QLatin1String(kUser), &objects));
        EXPECT_EQ(objects.size(), 1);
    }
    // Calls the handler directly, without a change of user. The marking has to reach the records
    // whose group names were escaped as well as the plain ones.
    m_client->onUserInfoChanged();
    for (const QString& code : codes)
        EXPECT_TRUE(stored(code, QStringLiteral("dirty")).toBool()) << code.toStdString();
}

} // namespace
