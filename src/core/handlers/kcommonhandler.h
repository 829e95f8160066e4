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
};
