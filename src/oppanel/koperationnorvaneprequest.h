#pragma once

#include "ambrel/norvanestatus.h"
#include "ambrel/prequestcachelifepolicy.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <memory>
#include <optional>

namespace oppanel {

class KOperationNorvanePrequestPrivate;

// One prefetched configuration object.
struct PrequestEntry
{
    PrequestCacheLifePolicy policy = RemoveAfterFirstUse;
    QJsonObject object;
};

// The prefetch cache: configuration objects fetched ahead of their tips, by
// channel code. Entries of policy RemoveAfterFirstUse serve one tip; others
// stay until a newer answer for the code replaces them.
class KOperationNorvanePrequest : public QObject
{
    Q_OBJECT

public:
    static constexpr int kRequestTimeoutMs = 3000;

    explicit KOperationNorvanePrequest(QObject* parent = nullptr);
    ~KOperationNorvanePrequest() override;

    // One request for all codes (joined by ";"). No timer: an answer that
    // never comes leaves the cache as it was.
    void request(const QStringList& codes, PrequestCacheLifePolicy policy, const QVariantMap& filter,
                 const QVariantMap& extra);
    std::optional<PrequestEntry> cachedConfig(const QString& code) const;
    void removeCache(const QString& code);

private:
    std::unique_ptr<KOperationNorvanePrequestPrivate> d;
};

// The receiver of the prefetch answers: a parentless object that lives and
// dies with its owner, so answers after the owner's end go nowhere.
class KOperationNorvanePrequestPrivate : public QObject
{
    Q_OBJECT

public:
    void onNorvaneResponsed(PrequestCacheLifePolicy policy, NorVaneStatus status,
                            const QList<QJsonObject>& objects);

    QMap<QString, PrequestEntry> entries;
};

} // namespace oppanel
