#pragma once

#include "ambrel/ikpromotionhandler.h"

#include <QObject>

// Forwards the host's calls to the module's services; holds no state.
class KPromotionHandler : public QObject, public Ambrel::IKPromotionHandler
{
    Q_OBJECT

public:
    explicit KPromotionHandler(QObject* parent = nullptr);
    ~KPromotionHandler() override;
};
