#pragma once

#include "ambrel/vipmodeconfig.h"

#include <QHash>
#include <QObject>
#include <QString>

class AmbrelMgr;

// The display style of each membership mode, read once from the resource
// pack's display-style file when the manager is made.
class KVipModeConfigMgr : public QObject
{
    Q_OBJECT

public:
    explicit KVipModeConfigMgr(AmbrelMgr* mgr);
    ~KVipModeConfigMgr() override;

    // The stored entry of `mode`; a mode the file does not name gets a default
    // entry, which stays in the table. The reference is valid while the
    // manager lives.
    VipModeConfig& config(const QString& mode);

private:
    void parseConfig(AmbrelMgr* mgr);

    QHash<QString, VipModeConfig> m_configs;
};
