#pragma once

#include "ambrel/iknorvanehandler.h"

#include <QObject>

// Forwards the host's calls to the module's services; holds no state.
class KNorvaneHandler : public QObject, public Ambrel::IKNorvaneHandler
{
    Q_OBJECT

public:
    explicit KNorvaneHandler(QObject* parent = nullptr);
    ~KNorvaneHandler() override;
};
