#pragma once

#include "ambrel/tipinfo.h"
#include "oppanel/collectrecord.h"
#include "oppanel/config/operationdialogconfig.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QVariantMap>

class QObject;
class QWidget;

namespace oppanel {
class KOperationButtonProp;
}

// The stateless services of the operation panels and tips: name tables, text
// replacement, usage events and result reporting. GUI thread.
class KOperationHelper
{
    Q_DECLARE_TR_FUNCTIONS(KOperationHelper)

public:
    // Name tables; lookups are exact.
    static int tipType(const QString& name);         // -1 for an unknown name
    static int jumpMode(const QString& name);        // 0 for an unknown name
    static int winStyle(const QString& name);        // 0 for an unknown name
    static QString winStyleName(int style);          // empty for an unknown number
    static QString buttonStyleName(int buttonStyle); // theme class name; empty for an unknown number
    static QString failureName(int result);          // name sent with "show_failed"; empty above 0

    // Text replacement.
    static bool checkTextReplaceKeys(const QVariantMap& params);
    // Replaces "${TIP_FUNC_NAME}" and the keys of params' "textReplaceMap" in text;
    // true when no placeholder is left.
    static bool replaceText(const QVariantMap& params, const QString& funcName, QString& text);
    static bool isFullyReplaced(const QString& text);

    // Usage events; nothing is sent without the data-collection client.
    static void report(const QString& action, const CollectRecord& record); // "vas_module_win"
    static void reportShowFailed(const QString& failureName, const oppanel::TipInfo& info);
    static void reportSurvey(const CollectRecord& record); // "vas_module_collect"
    static QMap<QString, QString> extraCollectInfo(const oppanel::TipInfo& info);
    static oppanel::TipReportParams mergeReportParams(const oppanel::TipReportParams& params,
                                                      const oppanel::TipReportParams& defaults);
    // A dialog object with "nps" or "vip_collect" describes a web panel.
    static bool isWebPanelObject(const QJsonObject& dialogObject);

    // The end of every tip request: logs it, frees the panel manager's record,
    // sends the failure event and calls the requester back while its receiver lives.
    static void responseWithResult(const oppanel::TipInfo& info, int result, bool duplicate);

    // Fills a dialog from a request's default panel when it has a title and an explanation.
    static void fillDefaultDialogConfig(OperationDialogConfig& config, const oppanel::TipDefaultPanel& panel);
    // The object behind an operation button, a child of `parent`.
    static oppanel::KOperationButtonProp* createButtonProp(QObject* parent, QWidget* tipParent,
                                                           const OperationButtonConfig& button);
};
