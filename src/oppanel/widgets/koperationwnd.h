#pragma once

#include "core/ambreltestexport.h"

#include "vmolite/klitewidget.h"

#include <QJsonObject>

#include <memory>

class KLiteButton;

// The small native window of a "widget" tip: one button with an icon and a
// text that the requester places in its own layout. It reports sigFinish(true)
// once it is built, sigFinish(false) (and deletes itself) when the
// configuration cannot build it, and sigClicked on every click.
class AMBREL_TEST_EXPORT KOperationWnd : public KLiteWidget
{
    Q_OBJECT

public:
    enum ActionKind
    {
        ActionNone,
        ActionPicture,
        ActionLink,
        ActionFuncCode,
    };

    explicit KOperationWnd(QWidget* parent = nullptr);
    ~KOperationWnd() override;

    // The "widget" object of a configuration.
    void setNorvaneConfig(const QJsonObject& config);

    QString text() const;
    ActionKind actionKind() const;
    QString actionTarget() const; // the picture, page or function code
    KLiteButton* button() const;

Q_SIGNALS:
    void sigFinish(bool ok);
    void sigClicked();

private:
    bool parseBtnType(const QJsonObject& config);
    void build();
    void fail();
    void onBtnClicked();

    class Private;
    std::unique_ptr<Private> d;
};
