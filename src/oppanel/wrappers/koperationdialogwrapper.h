#pragma once

#include "oppanel/config/operationdialogconfig.h"
#include "oppanel/wrappers/kappdialogwrapperbase.h"

#include <QMap>
#include <QStringList>

#include <memory>

namespace oppanel {
class KOperationPanelDlg;
}

// The wrapper of a native dialog tip: it reads the "dialog" object, creates
// the operation dialog, reports its clicks and questionnaire, and ends the tip
// with the dialog's result when it finishes. It is deleted after its dialog.
class KOperationDialogWrapper : public KAppDialogWrapperBase
{
    Q_OBJECT

public:
    KOperationDialogWrapper(const oppanel::TipDataWeakPtr& tipData, QObject* parent);
    ~KOperationDialogWrapper() override;

    bool isShowing() override;
    bool updateWithConfig(const QJsonObject& config) override;
    void close(const QString& reason) override;
    int resultCode() override;
    void fillCollectInfo(QList<OperationButtonConfig>& buttons, oppanel::TipReportParams& reportParams,
                         QMap<QString, QString>& extra) override;
    bool showWidget() override;

    bool createWidget();
    // A dialog made from the request's default panel.
    bool createDefaultWidget(const oppanel::TipDefaultPanel& panel);

    oppanel::KOperationPanelDlg* dialog() const;
    OperationDialogConfig dialogConfig() const;

public Q_SLOTS:
    void onOptionClicked(const QMap<QString, QString>& fields, qlonglong msSinceEpoch);
    void onOptionSumbit(const QStringList& reasons, const QString& otherReason, const QString& timing);
    void onDialogFinished();

private:
    class Private;
    std::unique_ptr<Private> d;
};
