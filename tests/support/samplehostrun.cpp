/*
 * Runs the built sample host as a child process and turns its output and screenshots into values a
 * test can compare. A test that must act while the host runs calls startSampleHost() and
 * finishSampleHost() itself, with the same process and options.
 */
#include "support/samplehostrun.h"

#include "support/eventloop.h"

#include <QJsonDocument>
#include <QProcess>

namespace testsupport {

namespace {

const char kSampleHostPath[] = AMBREL_TEST_BIN_DIR "/ambrel-host";

} // namespace

void startSampleHost(QProcess& host, const QString& home, const QStringList& arguments,
                     const SampleHostOptions& options)
{
    if (options.mergedChannels)
        host.setProcessChannelMode(QProcess::MergedChannels);
    host.start(QString::fromUtf8(kSampleHostPath), QStringList{QStringLiteral("--home"), home} + arguments);
}

HostRun finishSampleHost(QProcess& host, const SampleHostOptions& options)
{
    HostRun run;
    // waitForFinished() blocks this thread, and a test server living on it could then never answer
    // the host; waitUntil() keeps the events going.
    const bool finished =
        options.serveEvents
            ? waitUntil([&] { return host.state() == QProcess::NotRunning; }, options.timeoutMs)
            : host.waitForFinished(options.timeoutMs);
    // The second wait lets the killed process end before its QProcess is destroyed. Output read so
    // far is dropped.
    if (!finished) {
        host.kill();
        host.waitForFinished();
        return run;
    }
    run.out = host.readAllStandardOutput();
    run.err = host.readAllStandardError();
    run.exitCode = host.exitStatus() == QProcess::NormalExit ? host.exitCode() : -1;
    return run;
}

HostRun runSampleHost(const QString& home, const QStringList& arguments, const SampleHostOptions& options)
{
    QProcess host;
    startSampleHost(host, home, arguments, options);
    return finishSampleHost(host, options);
}

// A line that is no JSON object still counts, as an empty object.
QList<QJsonObject> jsonLines(const QByteArray& out)
{
    QList<QJsonObject> lines;
    for (const QByteArray& line : out.split('\n')) {
        if (!line.trimmed().isEmpty())
            lines << QJsonDocument::fromJson(line).object();
    }
    return lines;
}

HostJsonRun withJsonLines(const HostRun& run)
{
    HostJsonRun json;
    json.exitCode = run.exitCode;
    json.lines = jsonLines(run.out);
    json.err = run.err;
    return json;
}

// Clipping to the image keeps pixel() in range. Each channel may differ by at most 11, so 200
// matches 189 to 211; alpha is ignored.
int pixelsNear(const QImage& image, QRgb colour, QRect area)
{
    area = area.isNull() ? image.rect() : area.intersected(image.rect());
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qAbs(qRed(p) - qRed(colour)) < 12 && qAbs(qGreen(p) - qGreen(colour)) < 12 &&
                qAbs(qBlue(p) - qBlue(colour)) < 12)
                ++count;
        }
    }
    return count;
}

} // namespace testsupport
