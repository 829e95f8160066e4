#pragma once

#include "ambrel/ikpromotionhandler.h"

#include <QObject>

// Hands host features' operation requests to the operation controller and host functions' workflow
// requests to the workflow controller; holds no state.
class KPromotionHandler : public QObject, public Ambrel::IKPromotionHandler
{
    Q_OBJECT

public:
    explicit KPromotionHandler(QObject* parent = nullptr);
    ~KPromotionHandler() override;

    bool showDialog(const ophelper::OpParam& param, Ambrel::ShowDialogCallback callback) override;
    bool createWidget(const ophelper::OpParam& param, Ambrel::CreateWidgetCallback callback) override;
    bool runWorkflow(const qlx::priv::WorkflowParam& param, Ambrel::WorkflowCallback callback) override;
};
