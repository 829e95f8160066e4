// norvane-devserver: the Norvane configuration service on loopback, answered from a folder of fixtures.
// Prints "listening on http://127.0.0.1:PORT" on stdout once it listens; log lines go to stderr.

#include "knorvanedevfixtures.h"
#include "knorvanedevserver.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>

#include <cstdio>

// Setup runs in order: options, fixtures, recording, listening. A failed check returns 2 before
// the ready line is printed, so a caller can wait for either that line or the exit.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("norvane-devserver"));
    QTextStream err(stderr);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Local Norvane configuration server on 127.0.0.1."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"),
                                        QStringLiteral("Port to listen on; 0 picks a free one."),
                                        QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption fixturesOption(
        QStringLiteral("fixtures"),
        QStringLiteral("Folder of <code>.json items and <code>.fault.json scripts."), QStringLiteral("DIR"),
        KNorvaneDevFixtures::defaultFolder());
    const QCommandLineOption recordOption(QStringLiteral("record"),
                                          QStringLiteral("Append every request to FILE as a JSON line."),
                                          QStringLiteral("FILE"));
    parser.addOptions({portOption, fixturesOption, recordOption});
    // Ends the process itself on --help or an unknown option, so the code below sees only parsed
    // options.
    parser.process(app);

    bool ok = false;
    const uint port = parser.value(portOption).toUInt(&ok);
    // The range check must precede the cast to quint16: 70000 parses as a uint but would wrap to
    // port 4464. Text such as "abc" or "-1" leaves ok false.
    if (!ok || port > 65535) {
        err << "invalid --port: " << parser.value(portOption) << Qt::endl;
        return 2;
    }
    const QString fixtures = parser.value(fixturesOption);
    if (!QFileInfo(fixtures).isDir()) {
        err << "no fixture folder " << fixtures << Qt::endl;
        return 2;
    }

    KNorvaneDevServer server;
    server.setFixturesFolder(fixtures);
    // Recording is set up before listening, so no request can arrive unrecorded.
    if (parser.isSet(recordOption) && !server.setRecordFile(parser.value(recordOption))) {
        err << server.errorString() << Qt::endl;
        return 2;
    }
    if (!server.listen(static_cast<quint16>(port))) {
        err << "cannot listen on port " << port << ": " << server.errorString() << Qt::endl;
        return 2;
    }
    err << "fixtures: " << QFileInfo(fixtures).absoluteFilePath() << Qt::endl;

    QTextStream out(stdout);
    // The address is read after listen() because port 0 gets its real number only there.
    out << "listening on " << server.url().toString() << '\n';
    out.flush();
    // The first flush hands the text to C stdio; this one pushes it out of the process. Without
    // it, a reader on a pipe could wait while exec() blocks.
    std::fflush(stdout);
    return app.exec();
}
