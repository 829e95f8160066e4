/*
 * Drives the sample host's text and pixmap commands in separate runs and judges them by exit code,
 * printed output and written files. The tests go through one fixture helper, which puts the
 * resource pack folder before the command and hands back exit code and output. PNG files land in
 * the test's home and are compared with source pictures loaded by a second helper, so the pack and
 * the qrc folder have to hold the same images.
 */
#include "support/ambreltest.h"
#include "support/samplehostrun.h"

#include <QDir>
#include <QImage>
#include <QPixmap>

using namespace testsupport;

namespace {

// The sample host's resource commands, run as the host would run them.
class SampleHostResources : public AmbrelTest
{
protected:
    // Fills `output` on failure too, so the assertions can print what the host said.
    int runHost(const QStringList& arguments, QByteArray* output)
    {
        SampleHostOptions options;
        // Only run.out is passed on, so error messages have to be merged into it to be checked.
        options.mergedChannels = true;
        const HostRun run =
            runSampleHost(homePath(),
                          QStringList{QStringLiteral("--respack"),
                                      QDir(QStringLiteral(AMBREL_TEST_RESPACK_DIR)).absolutePath()} +
                              arguments,
                          options);
        *output = run.out;
        return run.exitCode;
    }

    // QImage equality also compares the pixel format, hence ARGB32 here and for the host's files.
    QImage packImage(const char* qrcSource)
    {
        return QImage(QStringLiteral(AMBREL_TEST_SOURCE_DIR "/respack/qrc/") + QLatin1String(qrcSource))
            .convertToFormat(QImage::Format_ARGB32);
    }
};

TEST_F(SampleHostResources, TextCommandPrintsThePrivilegeTexts)
{
    QByteArray output;
    ASSERT_EQ(runHost({QStringLiteral("text"), QStringLiteral("privilege_vip_name"),
                       QStringLiteral("privilege_no_ads")},
                      &output),
              0)
        << output.constData();
    // The newline in the expected text pins the end of the line: a longer text would not match.
    EXPECT_TRUE(output.contains(QStringLiteral("privilege_vip_name: \u4f1a\u5458\n").toUtf8()))
        << output.constData();
    EXPECT_TRUE(output.contains(QStringLiteral("privilege_no_ads: \u514d\u5e7f\u544a\n").toUtf8()))
        << output.constData();
}

TEST_F(SampleHostResources, UnknownTextFails)
{
    QByteArray output;
    EXPECT_EQ(runHost({QStringLiteral("text"), QStringLiteral("no_such_text")}, &output), 1)
        << output.constData();
}

TEST_F(SampleHostResources, PixmapCommandWritesTheVariantOfTheHostsSkin)
{
    const QString light = homePath() + QStringLiteral("/light.png");
    const QString dark = homePath() + QStringLiteral("/dark.png");
    QByteArray output;
    // Without --skin the light picture is expected. This is an ASSERT because the comparison below
    // needs the file.
    ASSERT_EQ(
        runHost({QStringLiteral("pixmap"), QStringLiteral("vip_card_bg"), QStringLiteral("--out"), light},
                &output),
        0)
        << output.constData();
    EXPECT_TRUE(output.contains("vip_card_bg: 160x48 written to")) << output.constData();
    ASSERT_EQ(runHost({QStringLiteral("pixmap"), QStringLiteral("vip_card_bg"), QStringLiteral("--out"), dark,
                       QStringLiteral("--skin"), QStringLiteral("classic_dark")},
                      &output),
              0)
        << output.constData();

    EXPECT_EQ(QImage(light).convertToFormat(QImage::Format_ARGB32),
              packImage("ambrel/images/vip_card_bg.png"));
    EXPECT_EQ(QImage(dark).convertToFormat(QImage::Format_ARGB32),
              packImage("ambrel/images/dark/vip_card_bg.png"));
}

TEST_F(SampleHostResources, PixmapCommandWithoutSuchPixmapFails)
{
    QByteArray output;
    EXPECT_EQ(runHost({QStringLiteral("pixmap"), QStringLiteral("no_such_image"), QStringLiteral("--out"),
                       homePath() + QStringLiteral("/x.png")},
                      &output),
              1);
    EXPECT_TRUE(output.contains("no pixmap called no_such_image")) << output.constData();
}

} // namespace
