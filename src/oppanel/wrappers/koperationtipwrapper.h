#pragma once

#include "ambrel/operationbuttonconfig.h"
#include "ambrel/tipinfo.h"
#include "oppanel/tipdata.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include <memory>

class QWidget;

// The base of every tip wrapper: it stands between the tip proxy and one
// widget, keeps the show bookkeeping (first show time, frequency record,
// "show" event) and reports clicks and hovers. The tip data is held weakly:
// a wrapper whose proxy is gone reports with default values and ends nothing.
class KOperationTipWrapper : public QObject
{
    Q_OBJECT

public:
    KOperationTipWrapper(const oppanel::TipDataWeakPtr& tipData, QObject* parent);
    ~KOperationTipWrapper() override;

    virtual bool isShowing() = 0;
    virtual bool updateWithConfig(const QJsonObject& config) = 0;
    virtual void hide() = 0;
    // The first call does the show bookkeeping; blocked: false; else showWidget.
    virtual bool show();
    virtual void close(const QString& reason) = 0;
    virtual int resultCode() = 0;
    virtual QWidget* widget() = 0;
    virtual void setShowBlocked(bool blocked);
    // Adds the request's extra event fields; buttons and report texts stay.
    virtual void fillCollectInfo(QList<OperationButtonConfig>& buttons,
                                 oppanel::TipReportParams& reportParams, QMap<QString, QString>& extra);
    virtual bool showWidget() = 0;

    // Made on first use with the envelope's channel code, days and times.
    bool isFrequencyLimited();
    void recordFrequency();

    void collect(const QString& action, const QMap<QString, QString>& extra);
    void collectShow();
    void collectClick(const QMap<QString, QString>& extra, bool norvaneReport);
    void collectHover();

    bool isShowBlocked() const;
    bool hasShown() const;
    qint64 showTimeMs() const;

protected:
    oppanel::TipDataPtr tipData() const;
    // Ends the tip's request with `result` once, while the tip data exists.
    bool endTip(int result);

private:
    class Private;
    std::unique_ptr<Private> d;
    oppanel::TipDataWeakPtr m_tipData;
};
