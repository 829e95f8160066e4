/*
 * Fixture code that puts Norvane answers into a client's cache and checks what it gives back.
 * save() goes through the client's own store, while store() writes a record straight to the
 * settings group of a code, the same group stored(), setStored() and removeStored() open. config()
 * and reportMap() derive their contents from the channel code, so expected values can be rebuilt
 * from the code alone. answersFromCache() asks the cache directly and then runs the event loop
 * until the answer lands. The mutex helpers let a second process hold the lock, and TearDown()
 * lets it go.
 */
#include "cachetest.h"

#include "support/eventloop.h"

#include "qlx/kpluginssettings.h"
#include "qlx/qlxclock.h"
#include "testing/clocktesting.h"
#include "win/winnamedmutex.h"

#include <QJsonArray>

// Has to equal the name the client locks, or holdMutexElsewhere() would hold a lock the client
// never meets.
const QString CacheTest::kProcessMutex =
    QStringLiteral("ProcessMutex_{52759E3E-9C4F-47EA-BC27-6A128E0C5116}");

void CacheTest::TearDown()
{
    // Released here because the member's own destructor runs only after the base TearDown().
    m_holder.release();
    platform::testing::resetClock();
    OpsConfigTest::TearDown();
}

QJsonObject CacheTest::config(const QString& code)
{
    return QJsonObject{{QStringLiteral("type"), QStringLiteral("toast")},
                       {QStringLiteral("title"), QStringLiteral("title of ") + code},
                       {QStringLiteral("channel_code"), code},
                       {QStringLiteral("mk_key"), QStringLiteral("mk-") + code}};
}

QVariantMap CacheTest::reportMap(const QString& code)
{
    // Only channel_code and mk_key vary with the code, so these two tell the maps of different
    // channels apart.
    return QVariantMap{{QStringLiteral("channel_code"), code},
                       {QStringLiteral("activity_id"), QStringLiteral("11")},
                       {QStringLiteral("activity_name"), QStringLiteral("activity")},
                       {QStringLiteral("system_id"), QStringLiteral("sys")},
                       {QStringLiteral("ab_group"), QStringLiteral("A")},
                       {QStringLiteral("material_id"), QStringLiteral("101")},
                       {QStringLiteral("package_id"), QStringLiteral("7")},
                       {QStringLiteral("mk_key"), QStringLiteral("mk-") + code}};
}

void CacheTest::save(const QString& code, const QStringList& channels, const QStringList& listenWords,
                     const QString& user)
{
    // Both lists are filled in one pass, so the same index in each belongs to the same channel.
    QList<QJsonObject> configs;
    QList<QVariantMap> maps;
    for (const QString& channel : channels) {
        configs << config(channel);
        maps << reportMap(channel);
    }
    m_client->_saveCache(code, qlx::currentDateTime().addSecs(600), configs, maps, listenWords, user);
}

NorvaneCacheRecord CacheTest::record(const QStringList& channels, const QStringList& listenWords,
                                     const QString& user)
{
    QJsonArray values;
    QJsonArray maps;
    for (const QString& channel : channels) {
        values.append(config(channel));
        maps.append(QJsonObject::fromVariantMap(reportMap(channel)));
    }
    // Both lists sit under a "values" key: channels EA and EB give data {"values": [config EA,
    // config EB]} and dc the matching report maps in the same order.
    NorvaneCacheRecord record;
    record.data = QJsonObject{{QStringLiteral("values"), values}};
    record.expiry = qlx::currentDateTime().addSecs(600);
    record.dc = QJsonObject{{QStringLiteral("values"), maps}};
    record.sensitive = listenWords;
    record.user = user;
    return record;
}

void CacheTest::store(const QString& code, const NorvaneCacheRecord& record)
{
    qlx::KPluginsSettings settings;
    settings.beginGroup(KNorvaneConfig::settingsGroup(code));
    m_client->writeRecord(record, settings);
}

QVariant CacheTest::stored(const QString& code, const QString& key)
{
    qlx::KPluginsSettings settings;
    settings.beginGroup(KNorvaneConfig::settingsGroup(code));
    return settings.value(key);
}

void CacheTest::setStored(const QString& code, const QString& key, const QVariant& value)
{
    qlx::KPluginsSettings settings;
    settings.beginGroup(KNorvaneConfig::settingsGroup(code));
    settings.setValue(key, value);
}

void CacheTest::removeStored(const QString& code, const QString& key)
{
    qlx::KPluginsSettings settings;
    settings.beginGroup(KNorvaneConfig::settingsGroup(code));
    settings.remove(key);
}

bool CacheTest::answersFromCache(const QString& code, const QString& user, QList<QJsonObject>* objects)
{
    AnswerRecorder recorder;
    NorVaneRequestInfo request = recorder.request(code);
    // A refusal leaves `objects` untouched.
    if (!m_client->_tryCache(code, user, request.receiver, request.callback))
        return false;
    EXPECT_TRUE(recorder.answers.isEmpty()) << "answered before the event loop ran";
    // The recorder is local, so the answer has to arrive before this method returns.
    EXPECT_TRUE(waitForAnswers(recorder, 1));
    // The expectations above do not stop the method, so an empty list must be kept away from
    // first().
    if (!recorder.answers.isEmpty()) {
        EXPECT_EQ(recorder.answers.first().status, NorVaneStatus::Success);
        if (objects)
            *objects = recorder.answers.first().objects;
    }
    return true;
}

bool CacheTest::holdMutexElsewhere()
{
    // The probe runs only once the other process has the lock, and confirms that WinNamedMutex
    // sees it as taken.
    return m_holder.hold(win::WinNamedMutex::lockFilePath(kProcessMutex), 30) && !mutexIsFree();
}

bool CacheTest::mutexIsFree() const
{
    // The probe is a local object, so it lasts only for this check; an invalid one counts as not
    // free.
    win::WinNamedMutex probe(kProcessMutex);
    return probe.isValid() && !probe.alreadyExists();
}
