#pragma once

#include "opsconfigtest.h"

#include "support/otherprocesslock.h"

#include "opsconfig/norvanecacherecord.h"

#include <QDateTime>
#include <QJsonObject>
#include <QVariant>
#include <QVariantMap>

// Records kept by the client, seeded without the server, and read back from
// the settings file as another process of the suite would see them.
class CacheTest : public OpsConfigTest
{
public:
    // The configuration object and the report map the server's answer for `code` gives (also for the
    // tests' second processes).
    static QJsonObject config(const QString& code);
    static QVariantMap reportMap(const QString& code);

protected:
    static constexpr const char* kUser = "u1";

    void TearDown() override;

    // An answer for `code` through the client's own store (memory and settings),
    // valid for ten minutes from now, one object per channel.
    void save(const QString& code, const QStringList& channels, const QStringList& listenWords = {},
              const QString& user = QLatin1String(kUser));
    // A record only in the settings, as another process would have left it.
    void store(const QString& code, const NorvaneCacheRecord& record);
    static NorvaneCacheRecord record(const QStringList& channels, const QStringList& listenWords = {},
                                     const QString& user = QLatin1String(kUser));

    // A value of the code's group, read by a fresh settings object.
    static QVariant stored(const QString& code, const QString& key);
    static void setStored(const QString& code, const QString& key, const QVariant& value);
    static void removeStored(const QString& code, const QString& key);

    // Whether the client answers `code` for `user` from its cache now; the
    // answer is taken from the event loop into `objects` when given.
    bool answersFromCache(const QString& code, const QString& user = QLatin1String(kUser),
                          QList<QJsonObject>* objects = nullptr);

    // Holds the client's cross-process mutex from a separate process (flock(1)).
    // False when flock is not installed.
    bool holdMutexElsewhere();
    bool mutexIsFree() const;

    static const QString kProcessMutex;

private:
    testsupport::OtherProcessLock m_holder;
};
