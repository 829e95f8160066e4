#include "paneltest.h"

#include "core/ambrelmgr.h"
#include "core/answeronce.h"
#include "oppanel/koperationtipproxy.h"
#include "oppanel/tessaromgr.h"
#include "support/eventloop.h"
#include "support/norvaneroad.h"

#include "testing/accounttesting.h"
#include "testing/clocktesting.h"
#include "testing/deviceinfotesting.h"
#include "testing/hosttesting.h"

#include <QDir>

// The callback captures `this` as a plain pointer, so this object has to outlive every answer that
// may still arrive.
oppanel::TipInfo TipAnswers::tip(const QString& code, int type)
{
    oppanel::TipInfo info;
    info.key = code;
    info.type = type;
    info.src = QStringLiteral("test_src");
    info.appid = QStringLiteral("test_app");
    info.funcName = QStringLiteral("test_func");
    info.reportParams.csource = QStringLiteral("cs01");
    info.noCache = true; // the older client's memory cache lives as long as the process
    info.receiver = this;
    info.callback = [this](const QString& key, int result) { answers.append({key, result}); };
    return info;
}

bool TipAnswers::waitFor(int count, int timeoutMs) const
{
    // At least `count`: surplus answers end the wait as well, so callers compare results() with an
    // exact list.
    return testsupport::waitUntil([&] { return answers.size() >= count; }, timeoutMs);
}

QList<int> TipAnswers::results() const
{
    QList<int> list;
    for (const Answer& answer : answers)
        list.append(answer.result);
    return list;
}

void PanelTest::SetUp()
{
    AmbrelTest::SetUp();
    ASSERT_TRUE(m_pack.isValid());
    ASSERT_TRUE(m_dir.isValid());
    m_fixtures = m_dir.filePath(QStringLiteral("fixtures"));
    ASSERT_TRUE(QDir().mkpath(m_fixtures));
    m_server.setFixturesFolder(m_fixtures);
    ASSERT_TRUE(m_server.listen(0)) << m_server.errorString().toStdString();
    platform::testing::setDomainUrl(QStringLiteral("norvane"), m_server.url().toString());
    platform::testing::setSignedInUser(QStringLiteral("u1"));
    platform::testing::setDeviceInfo(
        {QStringLiteral("9.1.0.42"), QStringLiteral("mc01"), QStringLiteral("hd01")});
    AmbrelMgr::instance()->init(QStringLiteral(AMBREL_TEST_LIB_DIR));
    m_host = std::make_unique<QWidget>();
    m_host->resize(640, 400);
    m_openAnswers = AnswerGate::openCount();
}

void PanelTest::TearDown()
{
    m_host.reset();
    m_server.close();
    platform::testing::resetClock();
    platform::testing::resetDeviceInfo();
    platform::testing::setSignedInUser(QString());
    platform::testing::setDomainUrl(QStringLiteral("norvane"), QString());
    AmbrelTest::TearDown();
}

void PanelTest::writeTip(const QString& code, const QJsonObject& element) const
{
    // The third argument makes the key follow the code: "ROAD01" gets "mk-ROAD01", which tests can
    // look for further down the road.
    testsupport::NorvaneRoad::writeItemTo(m_fixtures, code, element, QStringLiteral("mk-") + code,
                                          QStringLiteral("activity"));
}

QJsonObject PanelTest::widgetElement(const QString& text, const QString& link)
{
    // At each level "type" names the sibling object that holds the details: "widget" leads to
    // `widget`, and its "button" leads to `button`.
    const QJsonObject button{{QStringLiteral("main_text"), text},
                             {QStringLiteral("attach_action"), QStringLiteral("h5_link")},
                             {QStringLiteral("h5_link"), QJsonObject{{QStringLiteral("link"), link}}}};
    return QJsonObject{
        {QStringLiteral("type"), QStringLiteral("widget")},
        {QStringLiteral("rec_id"), QStringLiteral("rec-w")},
        {QStringLiteral("widget"), QJsonObject{{QStringLiteral("type"), QStringLiteral("button")},
                                               {QStringLiteral("button"), button}}}};
}

bool PanelTest::waitForPosts(int count, int timeoutMs) const
{
    return testsupport::waitUntil([&] { return m_server.postCount() >= count; }, timeoutMs);
}

bool PanelTest::waitUntilQuiet(int stillOpen, int timeoutMs) const
{
    const bool ended = testsupport::waitUntil(
        [&] { return AnswerGate::openCount() <= m_openAnswers + stillOpen; }, timeoutMs);
    testsupport::drainPostedEvents();
    return ended;
}
