/*
 * Checks the user panel's helper functions: the values per function id, cache names, event
 * reports, account state, opening of addresses and picture downloads. The downloads talk to a
 * loopback server on the test's own thread, so nothing moves until the test turns its event loop.
 * A download is over when the count of open answers is back at its value from SetUp, and its
 * report arrives only with the posted events after that. Tests therefore wait, drain and then read
 * the receiver.
 */
#include "titlebar/kuserpanelutils.h"

#include "core/answeronce.h"

#include "support/ambreltest.h"
#include "support/desktopurlsink.h"
#include "support/eventcapture.h"
#include "support/eventloop.h"
#include "support/logcapture.h"
#include "support/loopbackhttpserver.h"

#include "testing/accounttesting.h"
#include "testing/hosttesting.h"
#include "testing/platformstate.h"
#include "tuning/moduleknobs.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QUrl>

using namespace KUserPanelUtils;
using testsupport::LoopbackHttpServer;
using testsupport::LoopbackResponse;

namespace {

const QString kKnownId = QStringLiteral("splitcolumns");
// Bounds only a failure.
constexpr int kGenerousDeadlineMs = 30000;
// Spelled as the module logs it. With any other spelling warningsOf() would count 0, and the check
// that a known id logs no warning would pass without testing anything.
const QString kWarning = QStringLiteral("funtionId not exist, check it");

// Records the (key, path) reports of downloadIcon.
class ReportReceiver : public QObject
{
    Q_OBJECT

public:
    QList<QPair<QString, QString>> reports;

public Q_SLOTS:
    // downloadIcon() is given this slot's name as a string, so a rename here breaks the tests at
    // run time and not at compile time. It has to stay a slot for the same reason.
    void onIconDownlodFinished(const QString& key, const QString& path) { reports.append({key, path}); }
};

// A format that Qt cannot write leaves the bytes empty, and the server would then send an empty
// body, which is a case of its own in these tests.
QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QImage solid(int w, int h, QColor color)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// The brackets make the whole function name count: "[getCsource]" would not be found in a line
// tagged "[getCsourceSuffix]". A line needs both the tag and the warning text.
int warningsOf(const QString& function)
{
    int count = 0;
    for (const QString& text : testsupport::capturedLogTexts())
        count +=
            text.contains(QStringLiteral("[") + function + QStringLiteral("]")) && text.contains(kWarning);
    return count;
}

} // namespace

class PanelUtilsTables : public testsupport::AmbrelTest
{
};

TEST_F(PanelUtilsTables, KnownIdGivesItsValuesWithoutWarning)
{
    EXPECT_EQ(getCsourceSuffix(kKnownId), QStringLiteral("_zq_ai_splitcolumn"));
    EXPECT_EQ(getFrameCsource(kKnownId), QStringLiteral("orvia_ai_splitcolumn_panel"));
    EXPECT_EQ(getPanelCsource(kKnownId), QStringLiteral("orvia_ai_splitcolumn_panel"));
    EXPECT_EQ(getPanelNorvaneCode(kKnownId), QStringLiteral("AUTOPCMACHMZNFLMBSFK2808"));
    EXPECT_EQ(getNorvaneCode(kKnownId), QStringLiteral("AUTOPCMACHMZNFLGNMBHZ2810"));
    // The component is the platform followed by the suffix: "pc" and "_zq_ai_splitcolumn". An
    // unknown id has an empty suffix and so gives plain "pc".
    EXPECT_EQ(getComponent(kKnownId), QStringLiteral("pc_zq_ai_splitcolumn"));
    EXPECT_EQ(getPlatform(), QStringLiteral("pc"));
    // Checked last, so that it covers all the lookups above.
    EXPECT_FALSE(testsupport::logContains(kWarning));
}

TEST_F(PanelUtilsTables, OtherIdsGiveDefaultsAndOneWarningPerCall)
{
    // The first two differ from the known id only in letter case, which shows that ids are
    // compared exactly. The empty id is treated like any other unknown one.
    for (const QString& id : {QStringLiteral("Splitcolumns"), QStringLiteral("SPLITCOLUMNS"), QString(),
                              QStringLiteral("other")}) {
        SCOPED_TRACE(id.toStdString());
        // The counts below are per id, so the lines of the previous turn have to go first.
        testsupport::clearCapturedLog();
        EXPECT_EQ(getCsourceSuffix(id), QString());
        EXPECT_EQ(getFrameCsource(id), QStringLiteral("userpanel_pc_vip"));
        EXPECT_EQ(getPanelCsource(id), QStringLiteral("userpanel_pc_vip"));
        EXPECT_EQ(getPanelNorvaneCode(id), QString());
        EXPECT_EQ(getNorvaneCode(id), QString());
        EXPECT_EQ(getComponent(id), QStringLiteral("pc"));
        EXPECT_EQ(warningsOf(QStringLiteral("KUserPanelUtils::getCsourceSuffix")),
                  2); // once from getComponent
        EXPECT_EQ(warningsOf(QStringLiteral("KUserPanelUtils::getFrameCsource")), 1);
        EXPECT_EQ(warningsOf(QStringLiteral("KUserPanelUtils::getPanelCsource")), 1);
        EXPECT_EQ(warningsOf(QStringLiteral("KUserPanelUtils::getPanelNorvaneCode")), 1);
        EXPECT_EQ(warningsOf(QStringLiteral("KUserPanelUtils::getNorvaneCode")), 1);
    }
}

// The suffix comes from the file name in the URL's path, in lower case, and only when it is a
// known picture type; otherwise it is png. A dot in a folder ("b.c/d") or in the query
// ("r=/y/z.gif") does not count, and neither does "exe". Encoded slashes and dots after "c.png"
// must not lead out of the cache folder, so that name falls back to png as well.
TEST_F(PanelUtilsTables, CacheNamesHashTheWholeUrlAndTakeOnlyAKnownSuffix)
{
    const QString folder = homePath() + QStringLiteral("/configs/norvane/");
    struct Case
    {
        QString url;
        QString suffix;
    };
    const QList<Case> cases = {
        {QStringLiteral("https://a.test/b/c.png"), QStringLiteral("png")},
        {QStringLiteral("https://a.test/b/c.png?x=1"), QStringLiteral("png")},
        {QStringLiteral("https://a.test/b/c"), QStringLiteral("png")},
        {QStringLiteral("https://a.test/b.c/d"), QStringLiteral("png")},
        {QStringLiteral("https://a.test/b/c.JPG"), QStringLiteral("jpg")},
        {QStringLiteral("https://a.test/b/c.svg"), QStringLiteral("svg")},
        {QStringLiteral("https://a.test/x?r=/y/z.gif"), QStringLiteral("png")},
        {QStringLiteral("https://a.test/b/c.exe"), QStringLiteral("png")},
        {QStringLiteral("https://a.test/b/c.png%2F..%2F..%2Fx"), QStringLiteral("png")},
        {QStringLiteral("https://a.test/图片/头像.webp"), QStringLiteral("webp")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        const QString path = iconCachePath(c.url);
        // The hash is taken over the UTF-8 bytes of the whole URL, query included. Its hex form
        // has only digits and the letters a to f, so nothing from the URL except a known suffix
        // gets into the file name.
        const QString hash =
            QString::fromLatin1(QCryptographicHash::hash(c.url.toUtf8(), QCryptographicHash::Md5).toHex());
        EXPECT_EQ(path, folder + hash + QLatin1Char('.') + c.suffix);
        // Asking again has to give the same name, or a stored picture would never be found again.
        EXPECT_EQ(iconCachePath(c.url), path);
    }
    // No line of this test makes the folder. The cached-file test further down relies on that too,
    // as it saves straight to such a path.
    EXPECT_TRUE(QFileInfo(folder).isDir());
    // Both names end in png, so only the hashed query can tell them apart.
    EXPECT_NE(iconCachePath(QStringLiteral("https://a.test/c.png?x=1")),
              iconCachePath(QStringLiteral("https://a.test/c.png?x=2")));
    // Non-Latin-1 URLs that differ only there keep different names.
    EXPECT_NE(iconCachePath(QStringLiteral("https://a.test/图.png")),
              iconCachePath(QStringLiteral("https://a.test/画.png")));
}

// The caller's "position" is replaced while its other fields pass through unchanged. An exact
// comparison of the fields also catches anything added on the way.
TEST_F(PanelUtilsTables, ReportEventForcesThePositionAndNeedsTheClient)
{
    testsupport::EventCapture events;
    reportEvent(QStringLiteral("vas_matrix_newpannel"),
                {{QStringLiteral("position"), QStringLiteral("caller")}, {QStringLiteral("type"), kKnownId}});
    const auto posted = events.named(QStringLiteral("vas_matrix_newpannel"));
    ASSERT_EQ(posted.size(), 1);
    EXPECT_TRUE(testsupport::hasExactFields(
        posted.first(), {{QStringLiteral("position"), QStringLiteral("custom_client_widget")},
                         {QStringLiteral("type"), kKnownId}}));
    EXPECT_EQ(posted.first().first, 0u);
    EXPECT_EQ(posted.first().second, 0u);
    EXPECT_EQ(posted.first().probability, 1.0);

    // Lives to the end of the test, so the second report is made without data collection. The
    // first event is cleared away, or the list could not be empty.
    testsupport::NoDataCollection off;
    events.clear();
    reportEvent(QStringLiteral("vas_matrix_newpannel"), {});
    EXPECT_TRUE(events.events().isEmpty());
}

TEST_F(PanelUtilsTables, AccountStateFollowsTheAccountService)
{
    EXPECT_FALSE(isLogined());
    EXPECT_TRUE(userInfo().nickName.isEmpty());
    platform::testing::setSignedInUser(QStringLiteral("u1"), QStringLiteral("Nick"), false,
                                       QStringLiteral("/a.png"));
    EXPECT_TRUE(isLogined());
    EXPECT_EQ(userInfo().nickName, QStringLiteral("Nick"));
    EXPECT_EQ(userInfo().avatarFile, QStringLiteral("/a.png"));
    // Having a user is not enough: a user who is signed in but not logged in counts as logged out.
    platform::testing::setSignedInButNotLogined(QStringLiteral("u2"));
    EXPECT_FALSE(isLogined());
    // Logs a user in again, so that the last two checks can fail only through the missing service
    // and not through the state set just before.
    platform::testing::setSignedInUser(QStringLiteral("u1"), QStringLiteral("Nick"));
    platform::testing::setAccountSdkAvailable(false);
    EXPECT_FALSE(isLogined());
    EXPECT_TRUE(userInfo().userId.isEmpty());
}

class PanelUtilsUrls : public testsupport::AmbrelTest
{
protected:
    void SetUp() override
    {
        AmbrelTest::SetUp();
        // The refused schemes are captured too. If one of them were opened by mistake, it would
        // land in the sink and raise its count instead of reaching the desktop.
        m_sink.capture({QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("file"),
                        QStringLiteral("javascript"), QStringLiteral("myapp")});
    }
    void TearDown() override
    {
        m_sink.release();
        AmbrelTest::TearDown();
    }
    testsupport::DesktopUrlSink m_sink;
};

TEST_F(PanelUtilsUrls, OnlyWebAddressesOpenAndARefusalIsLogged)
{
    openUrl(QStringLiteral("https://vip.example.test/x"));
    ASSERT_EQ(m_sink.urls.size(), 1);
    EXPECT_EQ(m_sink.urls.first(), QUrl(QStringLiteral("https://vip.example.test/x")));
    for (const QString& url : {QStringLiteral("file:///etc/passwd"), QStringLiteral("javascript:alert(1)"),
                               QStringLiteral("myapp://run"), QString()}) {
        SCOPED_TRACE(url.toStdString());
        testsupport::clearCapturedLog();
        openUrl(url);
        EXPECT_TRUE(testsupport::logContains(QStringLiteral("Refused to open a non-web address!")));
    }
    // Still the one address from the start, so none of the refused ones got through, not even
    // after logging the refusal.
    EXPECT_EQ(m_sink.urls.size(), 1);
}

// Three states in turn: no address for the domain, an address, and no domain manager. The page's
// path is appended to the domain's address. In the last state the address is still set, so the
// unchanged count of 1 is due to the manager alone.
TEST_F(PanelUtilsUrls, UserCenterIsThePageOfTheVipDomain)
{
    openUserCenter();
    EXPECT_TRUE(m_sink.urls.isEmpty());
    platform::testing::setDomainUrl(QStringLiteral("vip"), QStringLiteral("https://vip.example.test"));
    openUserCenter();
    ASSERT_EQ(m_sink.urls.size(), 1);
    EXPECT_EQ(m_sink.urls.first(), QUrl(QStringLiteral("https://vip.example.test/center_page/user_index")));
    platform::testing::setDomainMgrAvailable(false);
    openUserCenter();
    EXPECT_EQ(m_sink.urls.size(), 1);
}

class PictureDownloads : public testsupport::AmbrelTest
{
protected:
    void SetUp() override
    {
        AmbrelTest::SetUp();
        // Taken before the test starts any download, so answers left open by others do not keep
        // downloadsEnded() false.
        m_openBefore = AnswerGate::openCount();
        ASSERT_TRUE(m_server.listen());
    }
    void TearDown() override
    {
        m_server.close();
        AmbrelTest::TearDown();
    }
    // Every download of the test has ended: reported, dropped or given up.
    bool downloadsEnded() const { return AnswerGate::openCount() == m_openBefore; }
    // Downloads `path` of the server and waits until the download has ended.
    QString fetch(const QString& serverPath)
    {
        const QString url = m_server.url(serverPath).toString();
        const QString file = iconCachePath(url);
        downloadIcon(QStringLiteral("k1"), url, file, &m_receiver, QStringLiteral("onIconDownlodFinished"));
        EXPECT_TRUE(testsupport::waitUntil([&] { return downloadsEnded(); }, kGenerousDeadlineMs));
        testsupport::drainPostedEvents(); // the report comes on the turn after the end
        return file;
    }
    LoopbackHttpServer m_server;
    ReportReceiver m_receiver;
    int m_openBefore = 0;
};

TEST_F(PictureDownloads, CachedFileIsReportedOnALaterTurnWithoutRequest)
{
    const QString url = m_server.url(QStringLiteral("/p.png")).toString();
    const QString file = iconCachePath(url);
    // Puts a picture where the download would store it, which makes the address count as cached.
    ASSERT_TRUE(solid(4, 4, Qt::red).save(file, "PNG"));
    downloadIcon(QStringLiteral("k1"), url, file, &m_receiver, QStringLiteral("onIconDownlodFinished"));
    // The report must not come from within downloadIcon() itself, so a caller can finish its own
    // work before its slot runs.
    EXPECT_TRUE(m_receiver.reports.isEmpty());
    testsupport::drainPostedEvents();
    ASSERT_EQ(m_receiver.reports.size(), 1);
    EXPECT_EQ(m_receiver.reports.first(), qMakePair(QStringLiteral("k1"), file));
    EXPECT_TRUE(downloadsEnded());
    EXPECT_TRUE(m_server.requests().isEmpty());
}

// The picture is decoded and written again as PNG, while the file name keeps the suffix of the
// URL. Code that reads the cache therefore cannot go by the suffix. JPEG loses detail, so the test
// compares the size and not the colours.
TEST_F(PictureDownloads, JpegIsStoredAsPngUnderItsOwnName)
{
    m_server.setResponse(QStringLiteral("/p.jpg"),
                         LoopbackResponse::answer(200, encoded(solid(6, 5, QColor(0, 200, 0)), "JPG")));
    const QString file = fetch(QStringLiteral("/p.jpg"));
    ASSERT_EQ(m_receiver.reports.size(), 1);
    EXPECT_EQ(m_receiver.reports.first().second, file);
    EXPECT_TRUE(file.endsWith(QStringLiteral(".jpg")));
    QFile stored(file);
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    // These are the first bytes of the PNG signature. The escape ends before the P, which is not a
    // hex digit.
    EXPECT_TRUE(stored.read(8).startsWith("\x89PNG"));
    EXPECT_EQ(QImage(file).size(), QSize(6, 5));
    EXPECT_EQ(m_server.requests().size(), 1);
}

// Unlike the other pictures, an SVG is kept byte for byte and not turned into pixels.
TEST_F(PictureDownloads, SvgIsStoredAsItsText)
{
    const QByteArray svg =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\"><rect width=\"4\" height=\"4\" "
        "fill=\"#f00\"/></svg>";
    m_server.setResponse(QStringLiteral("/i.svg"), LoopbackResponse::answer(200, svg));
    const QString file = fetch(QStringLiteral("/i.svg"));
    QFile stored(file);
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_EQ(stored.readAll(), svg);
}

TEST_F(PictureDownloads, FailuresReportWithoutLeavingAFile)
{
    const QByteArray png = encoded(solid(4, 4, Qt::blue), "PNG");
    // The hanging case ends only through this limit, since its server never answers. It holds for
    // all the cases here, so their answers must arrive within 300 ms.
    platform::tuning::userPanelIconTimeoutMs().set(300);
    struct Case
    {
        const char* name;
        QString path;
        LoopbackResponse response;
    };
    // Each case is meant to fail for one reason only. The error answers carry a good picture, so
    // the status alone can reject them. The oversized body is a valid PNG followed by more than 4
    // MiB of zeros, so its length has to be noticed. The picture 4097 pixels wide has one bit per
    // pixel and is small in bytes, so only its dimensions can rule it out.
    const QList<Case> cases = {
        {"404", QStringLiteral("/missing.png"), LoopbackResponse::answer(404, png)},
        {"500 with picture", QStringLiteral("/e.png"), LoopbackResponse::answer(500, png)},
        {"redirect to file", QStringLiteral("/r.png"),
         LoopbackResponse::answer(302, QByteArray("<html>moved</html>"),
                                  {{"Location", "file:///etc/hostname"}})},
        {"plain 302 body", QStringLiteral("/r2.png"),
         LoopbackResponse::answer(302, QByteArray("<html>moved</html>"))},
        {"undecodable", QStringLiteral("/bad.png"),
         LoopbackResponse::answer(200, QByteArray("not a picture"))},
        {"broken svg", QStringLiteral("/bad.svg"), LoopbackResponse::answer(200, QByteArray("<svg"))},
        {"oversized", QStringLiteral("/big.png"),
         LoopbackResponse::answer(200, png + QByteArray(4 * 1024 * 1024 + 16, '\0'))},
        {"too many pixels", QStringLiteral("/huge.png"),
         LoopbackResponse::answer(200, encoded(QImage(4097, 2, QImage::Format_Mono), "PNG"))},
        {"hanging", QStringLiteral("/hang.png"), LoopbackResponse::fault(LoopbackResponse::Mode::Hang)},
        {"cut short", QStringLiteral("/cut.png"),
         LoopbackResponse::fault(LoopbackResponse::Mode::CloseMidBody, png)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_receiver.reports.clear();
        m_server.setResponse(c.path, c.response);
        const QString file = fetch(c.path);
        ASSERT_EQ(m_receiver.reports.size(), 1);
        // A failure is reported with the same key and path as a success. The receiver learns the
        // outcome only by looking for the file.
        EXPECT_EQ(m_receiver.reports.first(), qMakePair(QStringLiteral("k1"), file));
        EXPECT_FALSE(QFileInfo::exists(file));
        // Looks at the whole folder, so a partly written file under another name would show up
        // too.
        EXPECT_TRUE(QDir(QFileInfo(file).path()).entryList(QDir::Files).isEmpty());
    }
}

TEST_F(PictureDownloads, RedirectsAreFollowedAThirdTimeButNoFurther)
{
    const QByteArray png = encoded(solid(3, 3, Qt::red), "PNG");
    m_server.setResponse(QStringLiteral("/pic.png"), LoopbackResponse::answer(200, png));
    const QByteArray base = m_server.url(QStringLiteral("/")).toString().toLatin1();
    // Each hop leads to the one below it and hop1 leads to the picture. Starting at hop3 takes
    // three redirects (hop2, hop1, pic) and is allowed; starting at hop4 takes four and is not.
    for (int i = 1; i <= 4; ++i)
        m_server.setResponse(QStringLiteral("/hop%1.png").arg(i),
                             LoopbackResponse::answer(
                                 302, QByteArray(),
                                 {{"Location", i == 1 ? base + "pic.png"
                                                      : base + "hop" + QByteArray::number(i - 1) + ".png"}}));
    const QString three = fetch(QStringLiteral("/hop3.png"));
    EXPECT_TRUE(QFileInfo::exists(three));
    m_receiver.reports.clear();
    // The cache name comes from the address first asked for, so the picture stored for hop3 cannot
    // answer this download.
    const QString four = fetch(QStringLiteral("/hop4.png"));
    EXPECT_EQ(m_receiver.reports.size(), 1);
    EXPECT_FALSE(QFileInfo::exists(four));
}

// An empty answer with status 200 differs from the failures above: the request is made, but no
// report follows. fetch() has already drained the posted events, so a late report would have been
// seen.
TEST_F(PictureDownloads, EmptyBodyReportsNothing)
{
    m_server.setResponse(QStringLiteral("/empty.png"), LoopbackResponse::answer(200));
    const QString file = fetch(QStringLiteral("/empty.png"));
    EXPECT_EQ(m_server.requests().size(), 1);
    EXPECT_TRUE(m_receiver.reports.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(file));
}

TEST_F(PictureDownloads, NonWebAddressesAreNeverRequested)
{
    for (const QString& url :
         {QStringLiteral("file:///etc/hostname"), QStringLiteral("data:image/png;base64,iVBORw0KGgo="),
          QStringLiteral("ftp://x/y.png")}) {
        SCOPED_TRACE(url.toStdString());
        m_receiver.reports.clear();
        const QString file = iconCachePath(url);
        downloadIcon(QStringLiteral("k"), url, file, &m_receiver, QStringLiteral("onIconDownlodFinished"));
        // Draining is enough here, as no answer from the network has to be waited for.
        testsupport::drainPostedEvents();
        EXPECT_EQ(m_receiver.reports.size(), 1);
        EXPECT_FALSE(QFileInfo::exists(file));
    }
    // An empty address is not reported at all, unlike the refused ones. The count of 1 at the end
    // is the report from the loop's last turn.
    downloadIcon(QStringLiteral("k"), QString(), iconCachePath(QStringLiteral("x")), &m_receiver,
                 QStringLiteral("onIconDownlodFinished"));
    EXPECT_TRUE(downloadsEnded()) << "no address: nothing to wait for";
    testsupport::drainPostedEvents();
    EXPECT_EQ(m_receiver.reports.size(), 1);
}

TEST_F(PictureDownloads, ReceiverGoneMeansNothingArrives)
{
    // The values follow the order of the struct's members: status, headers, body and a delay of
    // 100 ms. The delay keeps the answer well behind the deletion of the receiver.
    m_server.setResponse(QStringLiteral("/p.png"),
                         LoopbackResponse{200, {}, encoded(solid(4, 4, Qt::red), "PNG"), 100});
    auto* receiver = new ReportReceiver;
    const QString url = m_server.url(QStringLiteral("/p.png")).toString();
    downloadIcon(QStringLiteral("k"), url, iconCachePath(url), receiver,
                 QStringLiteral("onIconDownlodFinished"));
    // The event loop has not turned since the download began, so the receiver is gone before any
    // answer can be handled.
    delete receiver;
    // The picture is still stored; the report is dropped, never made to a dead receiver.
    EXPECT_TRUE(testsupport::waitUntil([&] { return downloadsEnded(); }, kGenerousDeadlineMs));
    testsupport::drainPostedEvents();
    EXPECT_TRUE(QFileInfo::exists(iconCachePath(url)));
    EXPECT_EQ(m_server.requests().size(), 1);
}

#include "panelutils_test.moc"
