#pragma once

#include "knorvanedevserver.h"

#include "support/temprespack.h"

#include <QJsonObject>
#include <QString>
#include <QTemporaryDir>

namespace testsupport {

// The real road for a fixture: a temporary copy of the resource pack, and the
// scripted configuration server on a free port behind the "norvane" domain,
// serving the items a test writes into a temporary folder. The fixture
// initialises the module once it has set up the rest of its host.
class NorvaneRoad
{
public:
    // From a fixture's SetUp: fails the test when the pack, the folder or the port is missing.
    void start();
    // Lets every request the server took end, and every answer the module opened since
    // start() with it (the network thread's start-up must not meet the end of the process).
    void settle();
    // Closes the server and forgets the domain and the device.
    void stop();

    // "<code>.json": one item of `code` whose only material carries `element`.
    void writeItem(const QString& code, const QJsonObject& element, const QString& mkKey,
                   const QString& name) const;
    // The same item in another fixtures folder.
    static void writeItemTo(const QString& folder, const QString& code, const QJsonObject& element,
                            const QString& mkKey, const QString& name);

    KNorvaneDevServer& server() { return m_server; }
    const KNorvaneDevServer& server() const { return m_server; }
    QString fixtures() const { return m_fixtures; }

private:
    TempResPack m_pack;
    QTemporaryDir m_dir;
    QString m_fixtures;
    KNorvaneDevServer m_server;
    int m_openAnswers = 0; // the module's open answers at start()
};

} // namespace testsupport
