#pragma once

#include "ambrel/ikpromotionhandler.h"
#include "core/ambreltestexport.h"

#include <QObject>

// Hands host features' operation requests to the operation controller and host functions' workflow
// requests to the workflow controller; holds no state.
class AMBREL_TEST_EXPORT KPromotionHandler : public QObject, public Ambrel::IKPromotionHandler
{
    Q_OBJECT

public:
    explicit KPromotionHandler(QObject* parent = nullptr);
    ~KPromotionHandler() override;

    bool showDialog(const ophelper::OpParam& param, Ambrel::ShowDialogCallback callback) override;
    bool createWidget(const ophelper::OpParam& param, Ambrel::CreateWidgetCallback callback) override;
    bool runWorkflow(const qlx::priv::WorkflowParam& param, Ambrel::WorkflowCallback callback) override;
};
