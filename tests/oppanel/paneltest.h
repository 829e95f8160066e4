#pragma once

#include "knorvanedevserver.h"

#include "ambrel/tipinfo.h"
#include "support/ambreltest.h"
#include "support/eventcapture.h"
#include "support/temprespack.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>

// The answers one requester got: key and result, in order.
class TipAnswers : public QObject
{
public:
    struct Answer
    {
        QString key;
        int result;
    };

    // A request for `code` of `type` whose answers are kept here.
    oppanel::TipInfo tip(const QString& code, int type = oppanel::TipTypeWidget);
    bool waitFor(int count, int timeoutMs = 5000) const;
    QList<int> results() const;

    QList<Answer> answers;
};

// The module initialised on a temporary resource pack, a fresh panel manager,
// and a scripted server on a free port behind the "norvane" domain: tips go
// through the host's facade, the module's own library and the older client.
class PanelTest : public testsupport::AmbrelTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // "<code>.json": an item whose element is `element` (with "type" and the type's object).
    void writeTip(const QString& code, const QJsonObject& element) const;
    // A "widget" element: a button opening `link`.
    static QJsonObject widgetElement(const QString& text = QStringLiteral("Upgrade"),
                                     const QString& link = QStringLiteral("https://example.test/vip"));
    bool waitForPosts(int count, int timeoutMs = 5000) const;
    // The marker that a test's tips went quiet: every answer opened since the
    // test began has ended but `stillOpen` (tips on screen wait for their
    // user), and what the ended ones posted has been delivered. After it no
    // second answer can come any more. False when they did not end.
    bool waitUntilQuiet(int stillOpen = 0, int timeoutMs = 10000) const;

    testsupport::TempResPack m_pack;
    QTemporaryDir m_dir;
    QString m_fixtures;
    KNorvaneDevServer m_server;
    testsupport::EventCapture m_events;
    std::unique_ptr<QWidget> m_host;
    int m_openAnswers = 0; // AnswerGate::openCount() when the test began
};
