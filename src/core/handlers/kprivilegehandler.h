#pragma once

#include "ambrel/ikprivilegehandler.h"

#include <QObject>

// Forwards the host's calls to the module's services; holds no state.
class KPrivilegeHandler : public QObject, public Ambrel::IKPrivilegeHandler
{
    Q_OBJECT

public:
    explicit KPrivilegeHandler(QObject* parent = nullptr);
    ~KPrivilegeHandler() override;
};
