// What the toast and the text link share: the arrow cursor while the mouse is
// over them and their themed rounded frame.

#include "oppanel/widgets/khoverarrowcursor.h"
#include "oppanel/widgets/kthemedframe.h"
#include "support/ambreltest.h"

#include "vmolite/widgets/klitestyle.h"
#include "vmolite/widgets/kskin.h"

#include <QCursor>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <memory>

namespace {

Qt::CursorShape overrideShape()
{
    // Qt returns null when no override is set. BitmapCursor marks that case, as no test here sets
    // one, so it cannot be confused with the arrow or the wait cursor.
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor ? cursor->shape() : Qt::BitmapCursor;
}

// A theme sub-package with the class `KFrameTest`.
class ThemeFolder
{
public:
    // `classes` is pasted in as the value of KFrameTest, so it must be a complete JSON object.
    explicit ThemeFolder(const QByteArray& classes)
    {
        QFile file(QDir(m_dir.path()).filePath(QStringLiteral("theme.json")));
        if (!file.open(QIODevice::WriteOnly))
            return;
        file.write(R"({"classes": {"KFrameTest": )" + classes + "}}");
        // Closing flushes the text to disk before the skin is given the folder.
        file.close();
        // A KSkin already under qApp is reused. One made here is owned by m_skin, and deleting it
        // also takes it off its parent's list of children.
        KSkin* skin = qApp->findChild<KSkin*>();
        if (!skin) {
            m_skin = std::make_unique<KSkin>(qApp);
            skin = m_skin.get();
        }
        skin->addSubPackage(QStringLiteral("frametest"), m_dir.path(), QString());
    }

private:
    QTemporaryDir m_dir;
    // Declared after m_dir and so destroyed first, while the folder still exists.
    std::unique_ptr<KSkin> m_skin;
};

QImage painted(const KThemedFrame& frame)
{
    // As large as the painted rectangle, so the frame's outer edge falls on the outermost pixels.
    QImage image(40, 20, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    frame.paint(&painter, QRectF(0, 0, 40, 20));
    painter.end();
    return image;
}

} // namespace

class BarFrame : public testsupport::AmbrelTest
{
};

TEST_F(BarFrame, ArrowCursorIsSetOnceAndGivesBackOnlyItsOwn)
{
    // The host's own override stays below the bar's arrow.
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    {
        KHoverArrowCursor cursor;
        cursor.leave(); // a leave without an enter takes nothing of the host's
        EXPECT_EQ(overrideShape(), Qt::WaitCursor);
        cursor.enter();
        cursor.enter();
        EXPECT_TRUE(cursor.isSet());
        EXPECT_EQ(overrideShape(), Qt::ArrowCursor);
        cursor.leave();
        EXPECT_FALSE(cursor.isSet());
        EXPECT_EQ(overrideShape(), Qt::WaitCursor) << "a second enter must not stack a second arrow";
        cursor.leave();
        EXPECT_EQ(overrideShape(), Qt::WaitCursor);
        // Leaving the scope with the arrow set makes the destructor take it back, which uncovers
        // the wait cursor again.
        cursor.enter(); // the bar goes while the mouse is over it
    }
    EXPECT_EQ(overrideShape(), Qt::WaitCursor);
    // The override stack belongs to the application, so the test's own entry would otherwise reach
    // later tests.
    QGuiApplication::restoreOverrideCursor();
    EXPECT_FALSE(QGuiApplication::overrideCursor());
}

TEST_F(BarFrame, FrameTakesTheThemeOrTheBarsDefaults)
{
    const KThemedFrame plain = KThemedFrame::fromTheme(QStringLiteral("KFrameTestMissing"));
    EXPECT_EQ(plain.background, QColor(0xFF, 0xFF, 0xFF));
    EXPECT_EQ(plain.border, QColor(0x36, 0x42, 0x5A));
    EXPECT_EQ(plain.borderWidth, 1);
    EXPECT_DOUBLE_EQ(plain.radius, KLiteStyle::dpiScaled(8.0));

    ThemeFolder theme(R"({"background": "#102030", "border": "#405060", "border-width": 3,
                          "border-radius": 4})");
    // The radius is scaled and the border width is not: the theme's 4 becomes dpiScaled(4.0),
    // while its 3 stays 3.
    const KThemedFrame themed = KThemedFrame::fromTheme(QStringLiteral("KFrameTest"));
    EXPECT_EQ(themed.background, QColor(0x10, 0x20, 0x30));
    EXPECT_EQ(themed.border, QColor(0x40, 0x50, 0x60));
    EXPECT_EQ(themed.borderWidth, 3);
    EXPECT_DOUBLE_EQ(themed.radius, KLiteStyle::dpiScaled(4.0));
}

TEST_F(BarFrame, BorderIsDrawnOnlyWhenAtLeastAPixelWide)
{
    KThemedFrame frame;
    frame.background = Qt::red;
    frame.border = Qt::blue;
    frame.radius = 4;
    // Widths on both sides of the limit. Zero matters because a QPen of width 0 still draws a
    // one-pixel line in Qt.
    const struct
    {
        int width;
        QColor edge;
    } cases[] = {{2, Qt::blue}, {1, Qt::blue}, {0, Qt::red}, {-1, Qt::red}};
    for (const auto& c : cases) {
        frame.borderWidth = c.width;
        const QImage image = painted(frame);
        // Halfway down the left edge, clear of the corners of radius 4: blue if a border was
        // drawn, else the red background. The centre at (20, 10) stays red for each width.
        EXPECT_EQ(image.pixelColor(0, 10), c.edge) << c.width;
        EXPECT_EQ(image.pixelColor(20, 10), QColor(Qt::red)) << c.width;
    }
}
