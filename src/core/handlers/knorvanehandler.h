#pragma once

#include "ambrel/iknorvanehandler.h"

#include <QObject>

// Forwards the host's calls to the module's services; holds no state.
class KNorvaneHandler : public QObject, public Ambrel::IKNorvaneHandler
{
    Q_OBJECT

public:
    explicit KNorvaneHandler(QObject* parent = nullptr);
    ~KNorvaneHandler() override;

    bool getNorVaneConfigAsyncV2(const NorVaneRequestInfo& request) override;
    void getInsufficientNorVaneConfig(const QString& code, const QString& source, const QVariantMap& extra,
                                      bool noCache, int timeout, const QVariantMap& filter,
                                      bool needRetry) override;
    // Returns before the dialog opens, and the dialog appears only once the event loop of the
    // receiver's thread runs.
    void createNorVaneInfoDialog(const QJsonObject& configuration) override;
    // Reads further parameters from the object under "extraData", which may be absent.
    void afterClickNorVaneInfoDialog(const QJsonObject& buttonConfiguration) override;
    void collectNorvaneShow(const QString& code, const QMap<QString, QString>& params, ProbabiltyLevel level,
                            const QString& altKey) override;
    void collectNorvaneClicked(const QString& code, const QString& buttonName,
                               const QMap<QString, QString>& params, const QString& altKey) override;
    // May return null, so test the result before use.
    IKNorvaneService* GetNorvaneService() override;
    QWidget* createTitlebarUserWidget(const QString& functionId) override;
};
