#pragma once

#include "knorvanedevserver.h"

#include "ambrel/norvanerequestinfo.h"
#include "opsconfig/knorvaneconfig.h"
#include "support/ambreltest.h"
#include "support/eventcapture.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QTemporaryDir>

#include <memory>
#include <ostream>

void PrintTo(NorVaneStatus status, std::ostream* os);

// What one request's callback received, in order.
struct ReceivedAnswer
{
    NorVaneStatus status;
    QList<QJsonObject> objects;
};

// The receiver of requests: records every answer it gets.
class AnswerRecorder : public QObject
{
public:
    // A request for `code` whose answers this recorder keeps.
    NorVaneRequestInfo request(const QString& code);

    QList<ReceivedAnswer> answers;
};

// A scripted server on a free port with an empty fixture folder, the "norvane"
// domain pointing at it, user "u1" signed in, fixed device values, short retry
// delays and a fresh client.
class OpsConfigTest : public testsupport::AmbrelTest
{
protected:
    static constexpr int kShortRetryDelayMs = 40;
    static constexpr const char* kVersion = "9.1.0.42";
    static constexpr const char* kChannelMark = "mc01";
    static constexpr const char* kHdid = "hd01";

    void SetUp() override;
    void TearDown() override;

    // "<code>.json": one answer item with one material whose element has the given extra members.
    static QJsonObject item(const QString& code, const QJsonObject& extraElement = QJsonObject());
    void writeItem(const QString& code, const QJsonObject& extraElement = QJsonObject()) const;
    // "<code>.json" with this item as it stands.
    void writeFixture(const QString& code, const QJsonObject& whole) const;

    // Sends `request` and waits until `recorder` has `count` answers.
    bool send(const NorVaneRequestInfo& request);
    // One request for `code` and its answer; status 255 when none came.
    ReceivedAnswer fetch(const QString& code);
    bool waitForAnswers(const AnswerRecorder& recorder, int count, int timeoutMs = 8000);
    bool waitForPosts(int count, int timeoutMs = 8000);

    // Log lines of the given function, without the bracketed name.
    QStringList logMessages(const QString& function) const;

    QTemporaryDir m_dir;
    QString m_fixtures;
    KNorvaneDevServer m_server;
    testsupport::EventCapture m_events;
    std::unique_ptr<KNorvaneConfig> m_client;
};
