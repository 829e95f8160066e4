#pragma once

#include "ambrel/operationbuttonconfig.h"
#include "oppanel/widgets/toastconfig.h"
#include "oppanel/wrappers/itooltipgetter.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariantMap>
#include <QWeakPointer>
#include <QWidget>

#include <memory>

class KArrowOuterDlg;
class QNetworkReply;
class QTimer;

// A one-line bar laid over a host widget near its top edge: an icon, labels
// (one may open an arrow pop-up with a picture or a text on hover), an
// operation button and a close button. It may close itself after a while.
class KOperationToast : public QWidget
{
    Q_OBJECT

public:
    KOperationToast(QWidget* parent, int duration);
    ~KOperationToast() override;

    void setToolTipGetter(const QWeakPointer<oppanel::IToolTipGetter>& getter);
    void setTipTexts(const QString& src, const QString& appid, const QString& funcName);
    void setTipParams(const QVariantMap& params);
    // Reads, checks and (the first time) builds; false with responsed(-996)
    // when a text is refused by the text replacement.
    bool updateWithConfig(const QJsonObject& style);
    void showToast();
    void setShowBlocked(bool blocked);
    QList<OperationButtonConfig> buttonConfigs() const;

    // A tip that hides its toast keeps it hidden on a later parent resize.
    void setVisible(bool visible) override;

    ToastConfig config() const;
    int imageState() const;
    QString hoverImagePath() const;
    KArrowOuterDlg* hoverDialog() const;
    QTimer* autoCloseTimer() const;
    // The hover pop-up's text: the template with the getter's answer in place.
    QString hoverText() const;

    // The local file of a hover picture address.
    static QString hoverImageFile(const QString& url);

Q_SIGNALS:
    void optionClicked(const QMap<QString, QString>& values, bool operation = false);
    void optionHover();
    void responsed(int result);
    void sigDownloadImageFinish(const QString& path);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private Q_SLOTS:
    void onCloseBtnClick();
    void onOpButtonClick();
    void onTimeOut();
    void onDownloadImageFinished(const QString& path);
    void onCloseImageDlg();

private:
    void buildContent();
    void downloadImage();
    void onImageReplyFinished(QNetworkReply* reply);
    void refreshHoverDialog();
    void setOwnVisible(bool visible);
    void reposition();
    void showHoverDialog();
    void hideHoverDialog();
    void checkLeave();

    class Private;
    std::unique_ptr<Private> d;
};
