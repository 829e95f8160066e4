#pragma once

#include "ambrel/operationbuttonconfig.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace oppanel {

// The object behind one operation button: its configuration and the jump a
// click runs. Dialog buttons carry it in their "operation_button_pro" property.
class KOperationButtonProp : public QObject
{
    Q_OBJECT

public:
    static constexpr const char* kPropertyName = "operation_button_pro";

    KOperationButtonProp(QObject* parent, QWidget* tipParent, const OperationButtonConfig& config);
    ~KOperationButtonProp() override;

    OperationButtonConfig buttonConfig() const;
    void setButtonConfig(const OperationButtonConfig& config);
    QString clickName() const;
    void setClickName(const QString& name);
    QWidget* tipParent() const;

    // The prop a widget carries, or null.
    static KOperationButtonProp* fromWidget(const QObject* widget);

    // "inner_browser": the suite's page browser; "outer_browser": the desktop's
    // browser; both only for web addresses. Any other mode does nothing.
    virtual void doJump();

private:
    OperationButtonConfig m_config;
    QPointer<QWidget> m_tipParent;
    QString m_clickName;
};

} // namespace oppanel

Q_DECLARE_METATYPE(oppanel::KOperationButtonProp*)
