#pragma once

#include "oppanel/koperationjumpaction.h"

#include "solvix/inetworkdownloadreply.h"
#include "vmolite/widgets/klitewidget.h"

#include <QJsonObject>

#include <memory>

class KLiteButton;

// The small native window of a "widget" tip: one button with an icon and a
// text that the requester places in its own layout. A click pops up a
// picture, opens a web page or runs a host function code. It reports
// sigFinish(true) once it is built; sigFinish(false) when the configuration or
// the picture download cannot build it, and then it deletes itself. Both
// leave through one AnswerOnce: a second finish is refused and logged. An empty
// object or a type other than "button" builds nothing and reports nothing.
class KOperationWnd : public KLiteWidget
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

    // The "widget" object of a configuration; a window is configured once.
    void setNorvaneConfig(const QJsonObject& widget);
    // Whether `widget` is one this window reads (a non-empty "button" object);
    // any other builds nothing and reports nothing.
    static bool isWindowConfig(const QJsonObject& widget);

    QString text() const;
    // The name the icon address is registered under with the online icon loader.
    QString iconName() const;
    ActionKind actionKind() const;
    KOperationJumpAction action() const;
    // The picture's address, and after its download the local file.
    QString picture() const;
    KLiteButton* button() const;

    // Where the picture of `url` is kept: "configs/appicon" under the suite's
    // home, named by a hash of the address with a clean suffix, so that no
    // address can name a file outside the folder or another address's file.
    static QString pictureFile(const QString& url);

    // How long a picture download may take.
    static constexpr int kPictureTimeoutMs = 1000;

Q_SIGNALS:
    // Emitted only through finish: once.
    void sigFinish(bool ok, QPrivateSignal);
    void sigClicked();

private Q_SLOTS:
    void onBtnClicked();
    void onDownloadIconFinished(INetworkDownloadReply* reply);

private:
    bool parseBtnType(const QJsonObject& widget);
    void parsePicConfig(const QJsonObject& button);
    void parseH5LinkConfig(const QJsonObject& button);
    void parseFuncCodeConfig(const QJsonObject& button);
    QString registerIcon(const QString& url);
    void start();
    void startDownload();
    void build();
    void giveUp();
    void finish(bool ok);

    class Private;
    std::unique_ptr<Private> d;
};
