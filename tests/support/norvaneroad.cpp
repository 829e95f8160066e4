/*
 * Puts a scripted configuration server behind the "norvane" domain, so that the module under test
 * fetches its items from files a test writes. start() comes first: it fixes the folder writeItem()
 * writes to and the count settle() compares with. settle() belongs before stop(), while the server
 * can still end its requests.
 */
#include "support/norvaneroad.h"

#include "support/eventloop.h"

#include "testing/deviceinfotesting.h"
#include "testing/hosttesting.h"
#include "tuning/openanswers.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace testsupport {

namespace {

const char kNorvaneDomain[] = "norvane";
// Bounds a failure only: a loaded machine may take its time.
constexpr int kSettleTimeoutMs = 30000;

} // namespace

// An ASSERT leaves only this function. Called from a fixture's SetUp, the failure still makes
// gtest skip the test body.
void NorvaneRoad::start()
{
    ASSERT_TRUE(m_pack.isValid());
    ASSERT_TRUE(m_dir.isValid());
    m_fixtures = m_dir.filePath(QStringLiteral("fixtures"));
    ASSERT_TRUE(QDir().mkpath(m_fixtures));
    m_server.setFixturesFolder(m_fixtures);
    ASSERT_TRUE(m_server.listen(0)) << m_server.errorString().toStdString();
    platform::testing::setDomainUrl(QLatin1String(kNorvaneDomain), m_server.url().toString());
    platform::testing::setDeviceInfo(
        {QStringLiteral("9.1.0.42"), QStringLiteral("mc01"), QStringLiteral("hd01")});
    // Answers already open here belong to someone else, so settle() does not wait for them.
    m_openAnswers = platform::tuning::openAnswers();
}

void NorvaneRoad::settle()
{
    // A status of 0 marks a request still unanswered. The count is compared with <= because an
    // older answer may end too: with 2 open at the start, 1 left is also settled.
    const auto ended = [&] {
        const QList<KNorvaneDevRequest> requests = m_server.requests();
        return platform::tuning::openAnswers() <= m_openAnswers &&
               std::all_of(requests.begin(), requests.end(),
                           [](const KNorvaneDevRequest& r) { return r.status != 0; });
    };
    waitUntil(ended, kSettleTimeoutMs);
    drainPostedEvents();
}

void NorvaneRoad::stop()
{
    m_server.close();
    platform::testing::resetDeviceInfo();
    platform::testing::setDomainUrl(QLatin1String(kNorvaneDomain), QString());
}

void NorvaneRoad::writeItem(const QString& code, const QJsonObject& element, const QString& mkKey,
                            const QString& name) const
{
    writeItemTo(m_fixtures, code, element, mkKey, name);
}

// The file is named after the code, so writing the same code again replaces the item. `folder`
// must exist already, as opening a file creates no folders.
void NorvaneRoad::writeItemTo(const QString& folder, const QString& code, const QJsonObject& element,
                              const QString& mkKey, const QString& name)
{
    const QJsonObject item{{QStringLiteral("channel_code"), code},
                           {QStringLiteral("mk_key"), mkKey},
                           {QStringLiteral("id"), 11},
                           {QStringLiteral("name"), name},
                           {QStringLiteral("system_id"), QStringLiteral("sys")},
                           {QStringLiteral("package_id"), 7},
                           {QStringLiteral("config"),
                            QJsonObject{{QStringLiteral("material"),
                                         QJsonArray{QJsonObject{{QStringLiteral("id"), 101},
                                                                {QStringLiteral("element"), element}}}}}}};
    QFile file(QDir(folder).filePath(code + QStringLiteral(".json")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QJsonDocument(item).toJson());
}

} // namespace testsupport
