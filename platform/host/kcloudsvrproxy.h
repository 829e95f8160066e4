#pragma once

#include <QObject>

// The host's cloud-service proxy: announces login and user-information
// changes of the account to whoever listens.
class KCloudSvrProxy : public QObject
{
    Q_OBJECT

public:
    explicit KCloudSvrProxy(QObject* parent = nullptr);

Q_SIGNALS:
    void loginStatusChanged();
    void userInfoChanged();
};
