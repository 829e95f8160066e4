#pragma once

#include "ambrel/operationbuttonconfig.h"
#include "oppanel/widgets/toastconfig.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariantMap>
#include <QWidget>

#include <memory>

struct KOperationJumpAction;

// A compact line inside a host widget: a skin-chosen icon, clickable labels
// shortened with an ellipsis and a close button. A click on the icon or a
// label opens the link's page and closes the link.
class KOperationTextLink : public QWidget
{
    Q_OBJECT

public:
    explicit KOperationTextLink(QWidget* parent);
    ~KOperationTextLink() override;

    void setTipTexts(const QString& src, const QString& appid, const QString& funcName);
    void setTipParams(const QVariantMap& params);
    // Reads the "text_link" object, checks its texts and (the first time)
    // builds; false with responsed(-996) when a text is refused.
    bool updateWithConfig(const QJsonObject& object);
    QList<OperationButtonConfig> buttonConfigs() const;

    ToastConfig config() const;
    bool opensPage() const;
    KOperationJumpAction action() const;

Q_SIGNALS:
    void optionClicked(const QMap<QString, QString>& values, bool operation = false);
    void optionHover();
    void responsed(int result);

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private Q_SLOTS:
    void onOpButtonClick();
    void onCloseBtnClick();
    void onSkinChanged(const QString& skin);

private:
    void parseConfig(const QJsonObject& object);
    void parseH5LinkConfig(const QJsonObject& object);
    void buildContent();

    class Private;
    std::unique_ptr<Private> d;
};
