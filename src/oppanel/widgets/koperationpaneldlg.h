#pragma once

#include "oppanel/config/operationdialogconfig.h"
#include "oppanel/tipdata.h"

#include "vmolite/widgets/klitecontentdlg.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>

class KLiteButton;

namespace oppanel {

class PayRetainWidget;

// The native window of a dialog tip: one of five window styles with its
// picture, up to three buttons whose clicks run their jumps, or the reasons
// questionnaire. What the user did comes out as signals and resultCode; a
// finished dialog deletes itself. It is shown by showPanel, which applies the
// modality first.
class KOperationPanelDlg : public KLiteContentDlg
{
    Q_OBJECT

public:
    enum Result
    {
        ResultNone = 0,
        ResultJumped = 1, // a jump ran or the questionnaire was submitted
        ResultClosed = 2,
    };
    static constexpr int kCornerMarkDelayMs = 300;
    static constexpr int kThanksToastMs = 3000;
    // Pictures come from the remote configuration; larger ones are not kept.
    static constexpr qint64 kMaxPictureBytes = 8 * 1024 * 1024;

    KOperationPanelDlg(const TipDataWeakPtr& tipData, QWidget* parent = nullptr);
    ~KOperationPanelDlg() override;

    void applyConfig(const OperationDialogConfig& config);
    OperationDialogConfig config() const;
    int resultCode() const;
    void showPanel(bool modal);
    PayRetainWidget* questionnaire() const;

    // The cache file of a picture: "<home>/configs/appicon/<md5 of url>.<suffix or png>".
    static QString localPicturePath(const QString& url);
    // Writes all of bytes to path atomically; the target stays as it was on failure.
    static bool saveQByteArrayToFile(const QByteArray& bytes, const QString& path);

Q_SIGNALS:
    void downLoadPicFinished(const QString& path);
    void showed(qint64 msSinceEpoch);
    void optionClicked(const QMap<QString, QString>& fields, qint64 msSinceEpoch);
    void optionSubmit(const QStringList& reasons, const QString& otherReason, const QString& timing);

public Q_SLOTS:
    void updateOperationPic(const QString& path = QString());
    void onButtonClicked(KLiteButton* button);
    void onOptionSubmitSucc();
    void onRequestSizeChange();

    void onLeftButtonClicked() override;
    void onMiddleButtonClicked() override;
    void onRightButtonClicked() override;
    void onCloseButtonClicked() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    class Private;
    std::unique_ptr<Private> d;
};

} // namespace oppanel
