// The native operation window: reading its "widget" object, the icon name, the built button, the
// click actions, the picture downloaded from the local server into its cache, and the picture pop-up.

#include "paneltest.h"

#include "ambrel/tipresult.h"
#include "oppanel/tessaromgr.h"
#include "oppanel/widgets/klitepopuppicwidget.h"
#include "oppanel/widgets/koperationwnd.h"
#include "oppanel/wrappers/koperationwndwrapper.h"
#include "support/eventloop.h"
#include "support/logcapture.h"

#include "host/kappiconloader.h"
#include "host/kcoreapplication.h"
#include "testing/hosttesting.h"
#include "testing/platformstate.h"
#include "testing/processtesting.h"
#include "testing/widgettesting.h"
#include "vmolite/widgets/klitebutton.h"
#include "vmolite/widgets/kliteshadowborder.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLayout>
#include <QPainter>
#include <QRegularExpression>
#include <QSignalSpy>

#include <memory>

using namespace testsupport;
namespace pt = platform::testing;

namespace {

// The two colours differ by 190 in red and in blue, far beyond the tolerance of near(), so a
// sampled pixel can match at most one of them.
const QRgb kRed = qRgb(220, 30, 30);
const QRgb kBlue = qRgb(30, 60, 220);

// The outer object is what setNorvaneConfig() takes. Cases that need a wrong "type" or a "button"
// that is not an object spell it out by hand instead of calling this.
QJsonObject buttonWidget(const QJsonObject& button)
{
    return QJsonObject{{"type", "button"}, {"button", button}};
}

// The link sits one level down, in an object whose key repeats the action's name. The same nesting
// holds for "pic".
QJsonObject pageButton(const QString& link, const QString& text = QStringLiteral("Upgrade"))
{
    return QJsonObject{
        {"main_text", text}, {"attach_action", "h5_link"}, {"h5_link", QJsonObject{{"link", link}}}};
}

// Here the key of the inner object differs from the action: "vmoqing" is looked up under
// "func_code", not under "vmoqing".
QJsonObject funcCodeButton(const QString& code)
{
    return QJsonObject{
        {"main_text", "Run"}, {"attach_action", "vmoqing"}, {"func_code", QJsonObject{{"link", code}}}};
}

QJsonObject pictureButton(const QString& url)
{
    return QJsonObject{
        {"main_text", "Scan"}, {"attach_action", "pic"}, {"pic", QJsonObject{{"pic_url", url}}}};
}

// Encodes in memory, so a test holds the exact bytes the server will send and can compare the
// cached file with them byte for byte.
QByteArray png(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A picture whose left half is red and right half blue.
QImage halves(const QSize& size)
{
    // A new QImage of this kind has undefined pixels. The two fills below must therefore cover all
    // of it between them.
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(QRect(0, 0, size.width() / 2, size.height()), QColor(kRed));
    // The right part takes what the integer division left over, so an odd width has no unpainted
    // column: a width of 5 splits into 2 and 3.
    painter.fillRect(QRect(size.width() / 2, 0, size.width() - size.width() / 2, size.height()),
                     QColor(kBlue));
    return image;
}

// Each channel may be off by up to 15, which leaves room for small shifts from scaling and
// drawing. Against kRed, a red value of 235 still matches and 236 does not.
bool near(QRgb a, QRgb b)
{
    return qAbs(qRed(a) - qRed(b)) < 16 && qAbs(qGreen(a) - qGreen(b)) < 16 && qAbs(qBlue(a) - qBlue(b)) < 16;
}

// A window under test with its two signals watched.
struct Watched
{
    // A window that gives up deletes itself, so it is held by a QPointer that turns null with it.
    // The spies are separate objects and keep their records after the window has gone.
    QPointer<KOperationWnd> window;
    std::unique_ptr<QSignalSpy> finished;
    std::unique_ptr<QSignalSpy> clicked;

    // -1 nothing reported, 0 given up, 1 built.
    int outcome() const
    {
        if (finished->isEmpty())
            return -1;
        // Only the first report is read. A second, contradicting one would not change this answer,
        // which is why tests that care also check the number of reports.
        return finished->first().first().toBool() ? 1 : 0;
    }
    bool deleted() const
    {
        // deleteLater() takes effect only when its event is delivered, and a test body does not
        // return to an event loop. Sending the posted events by hand forces it. The null receiver
        // means every object with a pending deletion is deleted here, not just this window.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return window.isNull();
    }
};

class OperationWindow : public PanelTest
{
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        // With starting disabled, a click on a page button launches nothing. The attempt is still
        // recorded, and the click test reads its arguments from that record.
        pt::setProcessStartEnabled(false);
        // serve() opens its file directly, and QFile does not create missing folders, so "files"
        // has to exist before the first picture is written.
        ASSERT_TRUE(QDir(m_fixtures).mkpath(QStringLiteral("files")));
    }

    // Call this before the window gets its configuration. Many outcomes are signalled inside
    // setNorvaneConfig(), and a spy attached afterwards would miss them.
    Watched watch(KOperationWnd* window)
    {
        Watched watched;
        watched.window = window;
        watched.finished = std::make_unique<QSignalSpy>(window, &KOperationWnd::sigFinish);
        watched.clicked = std::make_unique<QSignalSpy>(window, &KOperationWnd::sigClicked);
        return watched;
    }

    // Returns as soon as the configuration call does. For pages and function codes the outcome is
    // then settled, while a picture may still be downloading, so those tests wait on `finished`.
    Watched configure(const QJsonObject& widget)
    {
        Watched watched = watch(new KOperationWnd(m_host.get()));
        watched.window->setNorvaneConfig(widget);
        return watched;
    }

    // Serves `bytes` as "/files/<name>" and answers its address.
    QString serve(const QString& name, const QByteArray& bytes) const
    {
        // The file is closed, and so fully written, when it goes out of scope at the return. That
        // is before the caller can hand the address to a window. The check is an EXPECT because a
        // gtest ASSERT cannot be used in a function that returns a value.
        QFile file(QDir(m_fixtures).filePath(QStringLiteral("files/") + name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return m_server.url().toString() + QStringLiteral("/files/") + name;
    }

    // Spelled out here instead of being asked from the window, so that the tests notice if the
    // pictures move elsewhere.
    QString cacheFolder() const { return homePath() + QStringLiteral("/configs/appicon"); }

    // A missing folder and an empty one both give an empty list. configsContents() tells the two
    // apart. Hidden files count too, so a leftover with a leading dot would be seen.
    QStringList cachedFiles() const { return QDir(cacheFolder()).entryList(QDir::Files | QDir::Hidden); }

    // Everything under "configs": only the picture folder and what it holds.
    QStringList configsContents() const
    {
        QStringList names;
        const QDir configs(homePath() + QStringLiteral("/configs"));
        // A picture written one level too high, beside the picture folder instead of in it, would
        // appear here as a second name.
        for (const QString& name : configs.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
            names << name;
        return names;
    }

    // Both level and tag must match, so errors logged under other tags do not upset the counts.
    // The captured log accumulates, and tests that loop over cases clear it before each one.
    static QList<CapturedLogLine> errorLines()
    {
        QList<CapturedLogLine> lines;
        for (const CapturedLogLine& line : capturedLog()) {
            if (line.level == QLatin1String("error") && line.tag == QLatin1String("ambrel"))
                lines << line;
        }
        return lines;
    }

    // The window's own error line: "[F] F[<line>]: text".
    static bool isErrorLine(const CapturedLogLine& line, const QString& function, const QString& text)
    {
        // The name is expected twice and both places are filled from one argument, as in
        // "[KOperationWnd::parseBtnType] KOperationWnd::parseBtnType[57]: button config is empty".
        // The number may be any run of digits, so moving the logging statement does not break a
        // test. Name and text are escaped to be matched literally.
        const QRegularExpression shape(
            QStringLiteral("^\\[%1\\] %1\\[\\d+\\]: %2$")
                .arg(QRegularExpression::escape(function), QRegularExpression::escape(text)));
        return shape.match(line.text).hasMatch();
    }
};

// Separates three results that are easily confused. A missing or foreign "type" is silent and
// reports nothing; an empty object logs an error but also reports nothing; a button that cannot be
// used logs an error, reports failure and deletes its window. Code that waits for sigFinish
// therefore gets no answer in the first two situations.
TEST_F(OperationWindow, ConfigurationIsReadWithItsLogLinesAndOneOutcome)
{
    const QString page = QStringLiteral("https://example.test/vip");
    const struct
    {
        const char* name;
        QJsonObject widget;
        const char* function; // the error line's operation; null: no error line
        const char* text;
        int outcome;
    } cases[] = {
        {"empty object", QJsonObject(), "KOperationWnd::setNorvaneConfig", "wndconfig is empty", -1},
        {"other type", QJsonObject{{"type", "label"}, {"button", pageButton(page)}}, nullptr, nullptr, -1},
        {"no type", QJsonObject{{"button", pageButton(page)}}, nullptr, nullptr, -1},
        {"empty button", buttonWidget(QJsonObject()), "KOperationWnd::parseBtnType", "button config is empty",
         0},
        {"button not an object", QJsonObject{{"type", "button"}, {"button", "go"}},
         "KOperationWnd::parseBtnType", "button config is empty", 0},
        {"action in capitals",
         buttonWidget(QJsonObject{
             {"main_text", "x"}, {"attach_action", "PIC"}, {"pic", QJsonObject{{"pic_url", page}}}}),
         "KOperationWnd::parseBtnType", "unknow wnd type", 0},
        {"no action", buttonWidget(QJsonObject{{"main_text", "x"}}), "KOperationWnd::parseBtnType",
         "unknow wnd type", 0},
        {"page with an empty link", buttonWidget(pageButton(QString())), "KOperationWnd::parseH5LinkConfig",
         "h5 link config is invalid", 0},
        {"page without its object",
         buttonWidget(QJsonObject{{"main_text", "x"}, {"attach_action", "h5_link"}}),
         "KOperationWnd::parseH5LinkConfig", "h5 link config is invalid", 0},
        {"function code object empty",
         buttonWidget(
             QJsonObject{{"main_text", "x"}, {"attach_action", "vmoqing"}, {"func_code", QJsonObject()}}),
         "KOperationWnd::parseFuncCodeConfig", "func code config is invalid", 0},
        {"function code empty", buttonWidget(funcCodeButton(QString())), "KOperationWnd::parseFuncCodeConfig",
         "func code config is invalid", 0},
        {"picture with an empty address", buttonWidget(pictureButton(QString())),
         "KOperationWnd::parsePicConfig", "pic config is invalid", 0},
        {"picture without its object",
         buttonWidget(QJsonObject{{"main_text", "x"}, {"attach_action", "pic"}}),
         "KOperationWnd::parsePicConfig", "pic config is invalid", 0},
        {"page", buttonWidget(pageButton(page)), nullptr, nullptr, 1},
        {"function code", buttonWidget(funcCodeButton(QStringLiteral("FileNew"))), nullptr, nullptr, 1},
    };
    for (const auto& c : cases) {
        // errorLines() reads everything captured so far, so without this a case would also count
        // the errors of the cases before it.
        clearCapturedLog();
        const Watched w = configure(c.widget);
        // Configuration outcomes are reported inside the call.
        EXPECT_EQ(w.outcome(), c.outcome) << c.name;
        EXPECT_LE(w.finished->count(), 1) << c.name;
        const QList<CapturedLogLine> errors = errorLines();
        if (c.function) {
            // This must stop the test, since first() on an empty list is not allowed.
            ASSERT_EQ(errors.size(), 1) << c.name;
            EXPECT_TRUE(isErrorLine(errors.first(), QLatin1String(c.function), QLatin1String(c.text)))
                << c.name << ": " << errors.first().text.toStdString();
        } else {
            EXPECT_TRUE(errors.isEmpty()) << c.name;
        }
        // The outcome is read before this line because deleted() is what actually lets the window
        // go. Only a window that gave up may disappear; one that reported nothing stays alive.
        EXPECT_EQ(w.deleted(), c.outcome == 0) << c.name;
        // Counted again after the deletion events have run, so that a window reporting a second
        // time while it goes away is caught.
        EXPECT_EQ(w.finished->count(), c.outcome < 0 ? 0 : 1) << c.name;
        // Frees the windows that are still alive. For one that has already deleted itself the
        // pointer is null, and deleting null does nothing.
        delete w.window.data();
    }
}

// Checks that the same button object feeds the window's own text, its jump action and the visible
// button, and that the first configuration is final.
TEST_F(OperationWindow, ButtonTextAndActionComeFromTheButtonObject)
{
    const Watched page = configure(buttonWidget(pageButton(QStringLiteral("https://example.test/a"), "Go")));
    EXPECT_EQ(page.window->text(), QStringLiteral("Go"));
    EXPECT_EQ(page.window->actionKind(), KOperationWnd::ActionLink);
    EXPECT_EQ(page.window->action().kind, KOperationJumpAction::OpenPage);
    EXPECT_EQ(page.window->action().url, QStringLiteral("https://example.test/a"));
    EXPECT_EQ(page.window->button()->text(), QStringLiteral("Go"));

    QJsonObject numbered = funcCodeButton(QStringLiteral("TemplateCenter"));
    numbered.insert("main_text", 42); // not a text: an empty one
    const Watched code = configure(buttonWidget(numbered));
    // An empty text does not count as a broken configuration, whereas an empty link or code does.
    // The button is built without a caption.
    EXPECT_EQ(code.outcome(), 1);
    EXPECT_TRUE(code.window->text().isEmpty());
    EXPECT_EQ(code.window->action().kind, KOperationJumpAction::RunFuncCode);
    EXPECT_EQ(code.window->action().funcCode, QStringLiteral("TemplateCenter"));

    // Configured once: a second configuration builds no second button.
    code.window->setNorvaneConfig(buttonWidget(pageButton(QStringLiteral("https://example.test/b"))));
    // The second call is ignored as a whole: it gives no new report, and the action below is still
    // the function code and not the page.
    EXPECT_EQ(code.finished->count(), 1);
    EXPECT_EQ(code.window->findChildren<KLiteButton*>().size(), 1);
    EXPECT_EQ(code.window->action().funcCode, QStringLiteral("TemplateCenter"));
}

// The name is whatever follows the last slash, with any query still attached, so "vip.png" and
// "vip.png?v=2" are two separate icons. An address ending in a slash gives an empty name, and the
// loader still answers the full address for it.
TEST_F(OperationWindow, IconAddressIsRegisteredUnderItsLastSegment)
{
    KAppIconLoader* loader = KCoreApplication::instance()->getOnlineIconLoader();
    ASSERT_NE(loader, nullptr);
    const struct
    {
        const char* url;
        const char* name;
    } cases[] = {
        {"", ""},
        {"https://cdn.example.test/icons/", ""},
        {"https://cdn.example.test/icons/vip.png", "vip.png"},
        {"https://cdn.example.test/icons/vip.png?v=2", "vip.png?v=2"},
    };
    for (const auto& c : cases) {
        QJsonObject button = pageButton(QStringLiteral("https://example.test/vip"));
        button.insert("online_icon", QLatin1String(c.url));
        const Watched w = configure(buttonWidget(button));
        EXPECT_EQ(w.window->iconName(), QLatin1String(c.name)) << c.url;
        EXPECT_EQ(loader->iconUrl(QLatin1String(c.name)), QLatin1String(c.url)) << c.url;
        delete w.window.data();
    }

    // Has to be switched off before the window is configured. The missing loader costs only the
    // icon: the window is still built, and the name stays empty although the address ends in
    // "other.png".
    pt::setOnlineIconLoaderAvailable(false);
    QJsonObject button = pageButton(QStringLiteral("https://example.test/vip"));
    button.insert("online_icon", "https://cdn.example.test/icons/other.png");
    const Watched without = configure(buttonWidget(button));
    EXPECT_EQ(without.outcome(), 1);
    EXPECT_TRUE(without.window->iconName().isEmpty());
    EXPECT_TRUE(without.window->button()->icon().isNull());
}

TEST_F(OperationWindow, BuiltWindowIsOneScaledThemedButton)
{
    // Set before the window exists so that its sizes are computed with it. At a factor of 1, a
    // size used without scaling would pass unnoticed.
    pt::setDpiScaleFactor(2.0);
    const Watched w =
        configure(buttonWidget(pageButton(QStringLiteral("https://example.test/vip"), "Upgrade")));
    ASSERT_EQ(w.outcome(), 1);
    KLiteButton* button = w.window->button();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->parentWidget(), w.window.data());
    // Equal minimum and maximum heights mean a fixed height, for the window and for its button
    // alike. With no margins or spacing in the layout, the two fill the same space.
    EXPECT_EQ(w.window->minimumHeight(), 48);
    EXPECT_EQ(w.window->maximumHeight(), 48);
    EXPECT_EQ(button->minimumHeight(), 48);
    EXPECT_EQ(button->maximumHeight(), 48);
    EXPECT_EQ(button->sizeType(), KLiteThemeSupports::SizeTypeMedium);
    EXPECT_EQ(button->themeClass(), QStringLiteral("KOperationWnd_Btn"));
    EXPECT_EQ(button->contentsMargins(), QMargins(12, 4, 12, 4));
    EXPECT_EQ(button->iconSize(), QSize(32, 32));
    EXPECT_EQ(button->iconTextSpacing(), 8);
    EXPECT_EQ(button->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(w.window->layout()->contentsMargins(), QMargins());
    EXPECT_EQ(w.window->layout()->spacing(), 0);
    EXPECT_TRUE(button->icon().isNull()); // no icon address
}

TEST_F(OperationWindow, IconFromTheServerShowsOnceItHasArrived)
{
    QImage red(16, 16, QImage::Format_RGB32);
    red.fill(kRed);
    QJsonObject button = pageButton(QStringLiteral("https://example.test/vip"));
    button.insert("online_icon", serve(QStringLiteral("crown.png"), png(red)));
    KAppIconLoader* loader = KCoreApplication::instance()->getOnlineIconLoader();
    // The spy is attached before the configuration that starts the load, so the arrival cannot
    // slip past it.
    QSignalSpy loaded(loader, &KAppIconLoader::iconLoaded);

    const Watched w = configure(buttonWidget(button));
    ASSERT_EQ(w.outcome(), 1); // the icon does not hold the window back
    KLiteButton* built = w.window->button();
    // The window is not shown here, so the button is given its preferred size by hand. Otherwise
    // its icon rectangle might not describe a real layout when it is sampled below.
    built->resize(built->sizeHint());
    ASSERT_TRUE(loaded.wait(5000));
    EXPECT_EQ(loaded.first().first().toString(), QStringLiteral("crown.png"));
    EXPECT_FALSE(loader->isLoading());
    // grab() draws the button afresh, so the pixel shows what a repaint after the icon's arrival
    // puts on the screen. The centre of the icon is sampled, away from edges where colours may
    // blend.
    const QImage shot = built->grab().toImage();
    EXPECT_TRUE(near(shot.pixel(built->iconRect().center()), kRed));
}

TEST_F(OperationWindow, ClickRunsItsActionAndIsAlwaysReported)
{
    // Page: the launcher gets the address as Base64 of its UTF-8 bytes.
    const QString url = QStringLiteral("https://vip.example.test/\u4f1a\u5458?src=titlebar");
    // The address contains two characters outside Latin-1, three bytes each in UTF-8. Encoding
    // from any narrower form would give a different Base64 text and fail the comparison below. The
    // Base64 text itself is plain ASCII, so fromLatin1() loses nothing.
    const Watched page = configure(buttonWidget(pageButton(url)));
    page.window->button()->click();
    const QList<pt::ProcessStart> starts = pt::recordedProcessStarts();
    ASSERT_EQ(starts.size(), 1);
    // The lists are compared in order, so the position of each argument is part of what is
    // checked.
    EXPECT_EQ(
        starts.first().arguments,
        QStringList({"/kestrune", "plugin://pageBrowser?" + QString::fromLatin1(url.toUtf8().toBase64()),
                     "/:showtofront"}));
    EXPECT_EQ(page.clicked->count(), 1);

    // Function code: through the host's command interface.
    const Watched code = configure(buttonWidget(funcCodeButton(QStringLiteral("TemplateCenter"))));
    code.window->button()->click();
    ASSERT_EQ(pt::recordedCommands().size(), 1);
    EXPECT_EQ(pt::recordedCommands().first().funcCode, QStringLiteral("TemplateCenter"));
    EXPECT_TRUE(pt::recordedCommands().first().ran);
    EXPECT_EQ(code.clicked->count(), 1);

    // Without a command interface nothing runs, and the click is still reported.
    pt::setCommandInterfaceAvailable(false);
    code.window->button()->click();
    EXPECT_EQ(pt::recordedCommands().size(), 1);
    EXPECT_EQ(code.clicked->count(), 2);
    // The one start is still that of the page button. None of the function code clicks was turned
    // into a process.
    EXPECT_EQ(pt::recordedProcessStarts().size(), 1);
}

TEST_F(OperationWindow, PictureIsDownloadedIntoItsCacheBeforeTheWindowIsBuilt)
{
    const QByteArray picture = png(halves(QSize(40, 20)));
    const QString url = serve(QStringLiteral("promo.png"), picture);
    const Watched w = configure(buttonWidget(pictureButton(url)));
    // The download needs the event loop, which has not run yet. In contrast to pages and function
    // codes, a picture window is therefore still undecided after its configuration.
    EXPECT_EQ(w.outcome(), -1); // not before the download has finished
    // picture() changes its meaning on the way: it is the remote address until the download is
    // done and the path of the cached file afterwards.
    EXPECT_EQ(w.window->picture(), url);
    ASSERT_TRUE(w.finished->wait(5000));
    EXPECT_EQ(w.outcome(), 1);

    // Recomputes the expected name independently: the MD5 of the whole address in UTF-8, 16 bytes
    // written as 32 hex digits, followed by the suffix.
    const QString md5 =
        QString::fromLatin1(QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Md5).toHex());
    EXPECT_EQ(w.window->picture(), cacheFolder() + QLatin1Char('/') + md5 + QStringLiteral(".png"));
    QFile cached(w.window->picture());
    ASSERT_TRUE(cached.open(QIODevice::ReadOnly));
    // The bytes are stored as received. Decoding and saving the picture again could change them
    // and would fail here.
    EXPECT_EQ(cached.readAll(), picture);
    EXPECT_EQ(m_server.requests().last().path, QStringLiteral("/files/promo.png"));
    EXPECT_TRUE(errorLines().isEmpty());
}

TEST_F(OperationWindow, FailedPictureDownloadGivesTheWindowUp)
{
    // Three different reasons for failing, with one common result: an error line, a negative
    // report, a deleted window and an empty cache.
    const struct
    {
        const char* name;
        QString url;
    } cases[] = {
        {"missing on the server", m_server.url().toString() + QStringLiteral("/files/none.png")},
        {"not a web address", QStringLiteral("file:///etc/hosts")},
        {"last segment \"..\"", m_server.url().toString() + QStringLiteral("/files/..")},
    };
    for (const auto& c : cases) {
        clearCapturedLog();
        const Watched w = configure(buttonWidget(pictureButton(c.url)));
        // A failure may already be reported inside configure(). wait() only notices new signals,
        // so the count is checked first; otherwise such a case would sit out the five seconds and
        // fail.
        ASSERT_TRUE(w.finished->count() == 1 || w.finished->wait(5000)) << c.name;
        EXPECT_EQ(w.outcome(), 0) << c.name;
        const QList<CapturedLogLine> errors = errorLines();
        ASSERT_EQ(errors.size(), 1) << c.name;
        EXPECT_TRUE(errors.first().text.endsWith(QStringLiteral("]: download pic failed"))) << c.name;
        EXPECT_TRUE(w.deleted()) << c.name;
        // The picture folder itself may stay, but nothing may be created next to it, and the next
        // check makes sure that no partial file is left in it.
        EXPECT_EQ(configsContents(), QStringList{"appicon"}) << c.name;
        EXPECT_TRUE(cachedFiles().isEmpty()) << c.name;
    }
}

TEST_F(OperationWindow, PictureNameComesFromTheWholeAddressNeverItsLastSegment)
{
    const QByteArray picture = png(halves(QSize(20, 20)));
    serve(QStringLiteral("promo.png"), picture);
    // All four addresses below lead to this one file. A fragment is not sent to the server at all,
    // and the queries still get the same picture. Any difference between the cached names must
    // therefore come from the address text.
    const QString base = m_server.url().toString() + QStringLiteral("/files/promo.png");
    // "..", "" and query characters as the last segment, and two addresses with the same last segment.
    const QString addresses[] = {base + QStringLiteral("#/.."), base + QStringLiteral("#/"),
                                 base + QStringLiteral("?a=1/x.png"), base + QStringLiteral("?a=2/x.png")};
    QStringList files;
    for (const QString& url : addresses) {
        const Watched w = configure(buttonWidget(pictureButton(url)));
        ASSERT_TRUE(w.finished->wait(5000)) << url.toStdString();
        ASSERT_EQ(w.outcome(), 1) << url.toStdString();
        // Taken literally, a last segment of ".." would lead out of the folder. Each path has to
        // resolve to a file directly inside it.
        EXPECT_EQ(QFileInfo(w.window->picture()).absolutePath(), cacheFolder()) << url.toStdString();
        EXPECT_EQ(QFileInfo(w.window->picture()).suffix(), QStringLiteral("png")) << url.toStdString();
        files << w.window->picture();
    }
    // Four names must remain. If only the last segment counted, the two addresses ending in
    // "x.png" would share one file and the later picture would replace the earlier.
    files.removeDuplicates();
    EXPECT_EQ(files.size(), 4);
    EXPECT_EQ(cachedFiles().size(), 4);
    EXPECT_EQ(configsContents(), QStringList{"appicon"});
}

TEST_F(OperationWindow, PictureFileKeepsOnlyAPlainSuffix)
{
    // Upper case is lowered and a query is cut off before the suffix is taken. A suffix that is
    // missing, empty, too long or contains other signs falls back to "png" instead of failing.
    const struct
    {
        const char* url;
        const char* suffix;
    } cases[] = {
        {"https://cdn.example.test/a/qr.JPG", "jpg"},
        {"https://cdn.example.test/a/qr.gif?v=3", "gif"},
        {"https://cdn.example.test/a/qr", "png"},
        {"https://cdn.example.test/a/qr.", "png"},
        {"https://cdn.example.test/a/qr.p-n_g", "png"},
        {"https://cdn.example.test/a/qr.verylong", "png"},
        {"https://cdn.example.test/a/%2e%2e%2fqr.png", "png"},
        {"https://cdn.example.test/a/..", "png"},
    };
    for (const auto& c : cases) {
        // pictureFile() is static and works from the address alone, so these cases need neither a
        // window nor a server.
        const QFileInfo file(KOperationWnd::pictureFile(QLatin1String(c.url)));
        EXPECT_EQ(file.absolutePath(), cacheFolder()) << c.url;
        EXPECT_EQ(file.suffix(), QLatin1String(c.suffix)) << c.url;
        // Everything before the last dot must be just the 32 hash digits, so no part of the
        // address gets into the name.
        EXPECT_EQ(file.completeBaseName().size(), 32) << c.url;
    }
    // The name must be repeatable, so that the same address leads to the same file each time. The
    // pair after it differs only in the host, and that alone must give another name.
    EXPECT_EQ(KOperationWnd::pictureFile("https://a.test/x.png"),
              KOperationWnd::pictureFile("https://a.test/x.png"));
    EXPECT_NE(KOperationWnd::pictureFile("https://a.test/x.png"),
              KOperationWnd::pictureFile("https://b.test/x.png"));
}

TEST_F(OperationWindow, PictureDownloadTimesOutAfterOneSecond)
{
    // The picture really exists on the server, so the only thing that can make this download fail
    // is the delay.
    const QString url = serve(QStringLiteral("slow.png"), png(halves(QSize(8, 8))));
    KNorvaneDevFault hang;
    hang.hang = true;
    // The fault is registered under the path without its leading slash, unlike the path in the
    // address.
    m_server.setFault(QStringLiteral("files/slow.png"), hang);
    // Started before the configuration, so that the measured time includes all of the window's
    // waiting.
    QElapsedTimer clock;
    clock.start();
    const Watched w = configure(buttonWidget(pictureButton(url)));
    ASSERT_TRUE(w.finished->wait(5000));
    // This is the lower bound, with 50 ms of slack for a timer that fires slightly early, as Qt's
    // coarse timers can. The upper bound is the five seconds of the wait above.
    EXPECT_GE(clock.elapsed(), KOperationWnd::kPictureTimeoutMs - 50);
    EXPECT_EQ(w.outcome(), 0);
    EXPECT_TRUE(logContains(QStringLiteral("KOperationWnd::onDownloadIconFinished")));
    EXPECT_TRUE(w.deleted());
    m_server.releaseHung();
}

TEST_F(OperationWindow, WithoutTheNetworkPlugInThePictureWindowIsGivenUp)
{
    QTemporaryDir empty;
    // Must come before the configuration. The window then fails inside the call, with no waiting
    // needed.
    pt::setPluginFolder(empty.path());
    const Watched w = configure(buttonWidget(pictureButton(m_server.url().toString() + "/files/a.png")));
    EXPECT_EQ(w.outcome(), 0);
    EXPECT_TRUE(logContains(QStringLiteral("network plug-in not found")));
    EXPECT_TRUE(w.deleted());
}

TEST_F(OperationWindow, WindowDestroyedDuringTheDownloadEndsItsDownload)
{
    const QString url = serve(QStringLiteral("held.png"), png(halves(QSize(8, 8))));
    KNorvaneDevFault hang;
    hang.hang = true;
    m_server.setFault(QStringLiteral("files/held.png"), hang);
    const Watched w = configure(buttonWidget(pictureButton(url)));
    ASSERT_TRUE(waitUntil([&] { return m_server.hungCount() == 1; }));
    delete w.window.data();
    EXPECT_TRUE(logContains(QStringLiteral("ended with 0 requests and 1 downloads unanswered")));
    drainPostedEvents();
    EXPECT_TRUE(w.finished->isEmpty());
    m_server.releaseHung();
}

TEST_F(OperationWindow, PictureClickPopsUpThePictureAtTheWindow)
{
    const Watched w = configure(buttonWidget(pictureButton(serve("qr.png", png(halves(QSize(20, 20)))))));
    ASSERT_TRUE(w.finished->wait(5000));
    // Both widgets are shown before the click, because the pop-up is placed from the window's
    // position on the screen.
    m_host->show();
    w.window->show();
    w.window->button()->click();
    EXPECT_EQ(w.clicked->count(), 1);

    auto* popup = w.window->findChild<KLitePopupPicWidget*>();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->windowType(), Qt::Popup);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->anchor(), w.window.data());
    EXPECT_EQ(popup->picture(), w.window->picture());
    EXPECT_EQ(popup->size(), QSize(170, 190));
    EXPECT_TRUE(popup->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_EQ(popup->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(popup->popupDirection(), KLitePopupWidget::PopupBottom);
    EXPECT_FALSE(popup->poppedAbove());
    // The pop-up starts 37 pixels under the window's lower edge. A window 24 high with its top at
    // 100 on the screen puts it at 161.
    EXPECT_EQ(popup->geometry().top(), w.window->mapToGlobal(QPoint(0, 0)).y() + w.window->height() + 37);
    EXPECT_TRUE(popup->popupAnimationEnabled());
    EXPECT_EQ(popup->popupAnimationDuration(), 200);
    EXPECT_EQ(popup->relatedWindow(), popup);

    QPointer<KLitePopupPicWidget> closing = popup;
    popup->close();
    // Closing only schedules the deletion, so the event has to be delivered before the pointer can
    // turn null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(closing.isNull());
}

TEST_F(OperationWindow, PicturePopUpIsScaledAndBordered)
{
    pt::setDpiScaleFactor(2.0);
    // Lives on the stack although it has a parent. It is destroyed first and takes itself off the
    // host's list of children, so it is not deleted twice.
    KLitePopupPicWidget popup(m_host.get(), Qt::Popup);
    // Twice the 170 by 190 seen at factor 1. Likewise the spacing of 74 is twice the 37 that
    // separates the pop-up from its window.
    EXPECT_EQ(popup.size(), QSize(340, 380));
    EXPECT_EQ(popup.anchorSpacing(), 74);
    KLiteShadowBorder* border = popup.shadowBorder();
    ASSERT_NE(border, nullptr);
    EXPECT_EQ(border->host(), &popup);
    EXPECT_EQ(border->parentWidget(), &popup);
    EXPECT_EQ(border->borderWidth(), 10);
    EXPECT_EQ(border->fundamentalStyle(), 2);
    EXPECT_EQ(border->radius(), 12);
    EXPECT_EQ(border->hostShrinkMargins(), QMargins(0, 0, 2, 2));
}

TEST_F(OperationWindow, PicturePopUpStretchesItsFileAndShowsNothingWithoutIt)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("wide.png"));
    ASSERT_TRUE(halves(QSize(40, 10)).save(file)); // 4:1, the pop-up is 170 x 190
    KLitePopupPicWidget popup(m_host.get(), Qt::Popup);
    popup.setPicture(file);
    const QImage shot = popup.grab().toImage();
    // Stretched to the full size, the colours meet at x = 85. Keeping the 4:1 shape would give a
    // band only about 42 high, and the samples at y = 20 and y = 170 would miss it.
    for (const QPoint at : {QPoint(30, 20), QPoint(30, 170), QPoint(60, 95)})
        EXPECT_TRUE(near(shot.pixel(at), kRed)) << at.x() << "," << at.y();
    for (const QPoint at : {QPoint(140, 20), QPoint(140, 170), QPoint(110, 95)})
        EXPECT_TRUE(near(shot.pixel(at), kBlue)) << at.x() << "," << at.y();

    // The file is read on every paint: gone, nothing of it is drawn.
    ASSERT_TRUE(QFile::remove(file));
    const QImage empty = popup.grab().toImage();
    EXPECT_FALSE(near(empty.pixel(30, 95), kRed));
    EXPECT_FALSE(near(empty.pixel(140, 95), kBlue));
}

TEST_F(OperationWindow, PictureWindowReachesItsRequesterThroughTheWrapperAfterTheDownload)
{
    TipAnswers answers;
    auto data = oppanel::TipDataPtr::create();
    data->tipInfo = answers.tip(QStringLiteral("WND001"));
    data->tipInfo.parent = m_host.get();
    data->config.channelCode = QStringLiteral("WND001");
    data->config.type = QStringLiteral("widget");
    // Weak pointers, so a window that is delivered and later deleted reads as null instead of
    // dangling.
    QList<QPointer<QWidget>> delivered;
    // The callback refers to a local list, so the wrapper must not outlive this test; it is
    // deleted at the end.
    data->widgetFunction = [&](QWidget* widget) { delivered.append(widget); };
    auto* wrapper = new KOperationWndWrapper(data, m_host.get(), nullptr);
    wrapper->updateWithConfig(buttonWidget(pictureButton(serve("qr.png", png(halves(QSize(20, 20)))))));
    // Nothing may be handed over while the picture is still on its way, neither an unfinished
    // window nor a null.
    EXPECT_TRUE(delivered.isEmpty());
    ASSERT_TRUE(waitUntil([&] { return !delivered.isEmpty(); }));
    ASSERT_EQ(delivered.size(), 1);
    auto* window = qobject_cast<KOperationWnd*>(delivered.first().data());
    ASSERT_NE(window, nullptr);
    // By the time of delivery the picture must be a file on disk, so a click can show it straight
    // away.
    EXPECT_TRUE(QFileInfo(window->picture()).isFile());
    delete wrapper;
}

TEST_F(OperationWindow, AWindowThatBuildsNothingEndsItsTipOnceThroughEitherRoad)
{
    const QString page = QStringLiteral("https://example.test/vip");
    const struct
    {
        const char* name;
        const char* code;
        QJsonObject widget;
    } cases[] = {
        {"empty object", "WND101", QJsonObject()},
        {"other type", "WND102", QJsonObject{{"type", "label"}, {"button", pageButton(page)}}},
        {"no type", "WND103", QJsonObject{{"button", pageButton(page)}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString code = QLatin1String(c.code);
        writeTip(code, QJsonObject{{"type", "widget"}, {"widget", c.widget}});

        TipAnswers shown;
        oppanel::TipInfo info = shown.tip(code);
        info.parent = m_host.get();
        oppanel::TessaroMgr::instance()->showTip(info);
        ASSERT_TRUE(shown.waitFor(1));
        ASSERT_TRUE(waitUntilQuiet());
        EXPECT_EQ(shown.results(), QList<int>{oppanel::TipResultInvalidConfig});

        TipAnswers asked;
        oppanel::TipInfo widgetInfo = asked.tip(code);
        widgetInfo.parent = m_host.get();
        QList<QPointer<QWidget>> delivered;
        oppanel::TessaroMgr::instance()->getOperationWidget(
            &asked, widgetInfo, [&](QWidget* widget) { delivered.append(widget); });
        ASSERT_TRUE(asked.waitFor(1));
        ASSERT_TRUE(waitUntilQuiet());
        EXPECT_EQ(asked.results(), QList<int>{oppanel::TipResultInvalidConfig});
        ASSERT_EQ(delivered.size(), 1);
        EXPECT_TRUE(delivered.first().isNull());
        EXPECT_TRUE(m_host->findChildren<KOperationWnd*>().isEmpty()) << "no window is left behind";
    }
}

} // namespace
