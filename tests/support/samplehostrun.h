#pragma once

#include <QByteArray>
#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

class QProcess;

namespace testsupport {

// Long enough for a cold start of the module on a loaded machine.
constexpr int kSampleHostTimeoutMs = 60000;

struct HostRun
{
    int exitCode = -1; // -1 when the host crashed, failed to start or was killed after the wait
    QByteArray out;    // stdout, with stderr in it when the channels are merged
    QByteArray err;
};

struct SampleHostOptions
{
    int timeoutMs = kSampleHostTimeoutMs;
    bool mergedChannels = false;
    // Turn this process's event loop while waiting: a server of the test answers the host.
    bool serveEvents = false;
};

// Starts the built sample host as `ambrel-host --home <home> <arguments>`; `arguments` hold any
// global options, then the command and its own arguments.
void startSampleHost(QProcess& host, const QString& home, const QStringList& arguments,
                     const SampleHostOptions& options = {});

// Waits for a started host; kills it when the wait ran out and answers an empty run then.
HostRun finishSampleHost(QProcess& host, const SampleHostOptions& options = {});

HostRun runSampleHost(const QString& home, const QStringList& arguments,
                      const SampleHostOptions& options = {});

// The JSON objects of the non-blank lines of `out`.
QList<QJsonObject> jsonLines(const QByteArray& out);

// A run of a command that prints one JSON line per answer.
struct HostJsonRun
{
    int exitCode = -1;
    QList<QJsonObject> lines;
    QByteArray err;
};

HostJsonRun withJsonLines(const HostRun& run);

// How many pixels of a host's screenshot `image` (inside `area` when given) are within a small distance
// of `colour`.
int pixelsNear(const QImage& image, QRgb colour, QRect area = QRect());

} // namespace testsupport
