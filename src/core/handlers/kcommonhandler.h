/*
 * Gives the host one object, used through an abstract interface, for resource lookups and task
 * center reports; a Qt parent can own it.
 */
#pragma once

#include "ambrel/ikcommonhander.h"

#include <QObject>

// Forwards the host's calls to the module's services; holds no state.
class KCommonHandler : public QObject, public Ambrel::IKCommonHander
{
    Q_OBJECT

public:
    explicit KCommonHandler(QObject* parent = nullptr);
    ~KCommonHandler() override;

    QString getText(const QString& id) override;
    QIcon getIcon(const QString& name, const QObject* widget) override;
    QPixmap getPixmap(const QString& name) override;
    // The call reports no success: out is unchanged when the mode has no record.
    void getVipModeConfig(const QString& mode, VipModeConfig* out) override;
    QString getResourcePath(const QString& name, int type) override;
    bool reportTaskCenterInfo(const QString& token, const QString& platform,
                              const QByteArray& extraJsonData) override;
};
