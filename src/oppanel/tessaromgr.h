#pragma once

#include "ambrel/iappoperationpanelmgr.h"
#include "oppanel/itiprecordtable.h"
#include "oppanel/tipdata.h"

#include <QObject>

#include <memory>

namespace platform {
namespace tuning {
class ResetHook;
} // namespace tuning
} // namespace platform

namespace oppanel {

class KOperationNorvanePrequest;
class TessaroMgrPrivate;

// The panel manager: validates tip requests, refuses a second request for a
// key within 5000 ms, makes one tip proxy per request, hands out operation
// widgets and forwards prefetches. One per process, a child of the
// application object; never made again once destroyed. It is the table of
// unfinished tips that result reporting clears.
class TessaroMgr : public QObject, public IAppOperationPanelMgr, public ITipRecordTable
{
    Q_OBJECT

public:
    static constexpr qint64 kDuplicateWindowMs = 5000;

    // Makes the manager on the first call; null once it is destroyed, or
    // while there is no application object.
    static TessaroMgr* instance();
    // The manager when it exists; never makes it.
    static TessaroMgr* existing();

    void showTip(TipInfo& info) override;
    void createTipProxy(QObject* parent, IOperationTipProxy** proxy) override;
    void getOperationWidget(QObject* requester, TipInfo& info,
                            std::function<void(QWidget*)> widgetFunction) override;
    void prequest(const QStringList& codes, PrequestCacheLifePolicy policy, const QVariantMap& filter,
                  const QVariantMap& extra) override;

    void removeTipRecord(const TipInfo& info) override;
    // Code 2 of a finished dialog may lead to the reasons questionnaire; false
    // means the caller reports the result itself.
    bool showRetainQuestionnaire(int code, const QSharedPointer<TipData>& tipData);

    // The record table, for diagnostics: whether `key` has an unfinished tip
    // and when it started (ms since the epoch, -1 without a record).
    bool hasTipRecord(const QString& key) const;
    qint64 tipRecordStart(const QString& key) const;
    // The prefetch object, made on first need.
    KOperationNorvanePrequest* prequestObject();

    // The suite's add-on data folder of this module, made when missing.
    static QString addonDataFolder();

private:
    // With each reset of the knobs: the manager goes, and the next instance()
    // makes a new one, which reads the product name again.
    static const platform::tuning::ResetHook s_freshProcess;

    TessaroMgr();
    ~TessaroMgr() override;

    std::unique_ptr<TessaroMgrPrivate> d;
    friend class TessaroMgrPrivate;
};

} // namespace oppanel
