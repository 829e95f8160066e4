// ambrel-host prerequest: plays one of the suite's main applications, lets the newer Norvane service run
// one pre-request pass at once and prints the codes the database holds afterwards:
// {"age": earliest expiry in seconds since the epoch, "stored": [code...]}.
// Without --server the local configuration server runs in process on the bundled fixtures.

#include "hostcommand.h"
#include "hostcontext.h"
#include "norvaneserverchoice.h"

#include "ambrel/ikhandlergetter.h"
#include "ambrel/iknorvanehandler.h"
#include "ambrel/iknorvaneservice.h"
#include "qlx/dirs.h"
#include "qlx/kpluginssettings.h"
#include "tuning/moduleknobs.h"
#include "vmolite/db/kdb.h"
#include "vmolite/db/kdbquery.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

namespace {

const char kAgeKey[] = "norvaneservice/prequest_minimized_age";
const char kMainApplication[] = "orvia";
const char* const kMainApplications[] = {"orvia", "zq", "qpd", "orviaoffice", "pdf"};
// The pass's answer: its timeout and up to three retries the server may ask for.
constexpr int kPassBoundMs = 60000;
// The CDN fetches after it: done when the stored rows stop changing for a while.
constexpr int kQuietMs = 1000;
constexpr int kCdnBoundMs = 10000;
constexpr int kPollMs = 100;

const QCommandLineOption& kServerOption = NorvaneServerChoice::serverOption();

void wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool ageRecorded(qint64* age)
{
    const qlx::KPluginsSettings settings;
    if (!settings.contains(QLatin1String(kAgeKey)))
        return false;
    *age = settings.value(QLatin1String(kAgeKey)).toLongLong();
    return true;
}

QStringList storedCodes()
{
    vmolite::KDB db;
    if (!db.open(qlx::dirs::officeHome() + QStringLiteral("/norvane/norvane.db")))
        return {};
    vmolite::KDBQuery query;
    if (!db.execQuery(QStringLiteral("SELECT channel, response FROM norvaneOp ORDER BY channel"), query))
        return {};
    QStringList rows;
    for (; !query.eof(); query.nextRow())
        rows << query.getStringField(0, QString()) + QLatin1Char('\n') + query.getStringField(1, QString());
    return rows;
}

bool isMainApplication(const QString& name)
{
    for (const char* app : kMainApplications) {
        if (name == QLatin1String(app))
            return true;
    }
    return false;
}

int runPreRequest(HostContext& context)
{
    if (!context.arguments.isEmpty()) {
        context.err() << "usage: ambrel-host prerequest [--server URL]" << Qt::endl;
        return 2;
    }
    NorvaneServerChoice server;
    if (!server.apply(context, context.parser.value(kServerOption)))
        return 2;
    // Only the suite's main applications keep the database fresh.
    if (!isMainApplication(QCoreApplication::applicationName()))
        QCoreApplication::setApplicationName(QLatin1String(kMainApplication));
    // At once, not after the service's minute.
    platform::tuning::prerequestFirstDelayMs().set(0);
    {
        // A pass always runs: the age of an earlier one does not hold it back.
        qlx::KPluginsSettings settings;
        settings.remove(QLatin1String(kAgeKey));
    }

    Ambrel::IKHandlerGetter* getter = context.handlerGetter();
    Ambrel::IKNorvaneHandler* handler = getter ? getter->getNorvaneHandler() : nullptr;
    if (!handler || !handler->GetNorvaneService()) {
        context.err() << "the module gave no Norvane service" << Qt::endl;
        return 2;
    }

    QElapsedTimer clock;
    clock.start();
    qint64 age = 0;
    while (!ageRecorded(&age)) {
        if (clock.elapsed() > kPassBoundMs) {
            context.err() << "no pass within " << kPassBoundMs
                          << " ms (another process holds the pre-request?)" << Qt::endl;
            return 1;
        }
        wait(kPollMs);
    }
    clock.restart();
    QStringList rows = storedCodes();
    QElapsedTimer quiet;
    quiet.start();
    while (quiet.elapsed() < kQuietMs && clock.elapsed() < kCdnBoundMs) {
        wait(kPollMs);
        const QStringList now = storedCodes();
        if (now != rows) {
            rows = now;
            quiet.restart();
        }
    }
    QJsonArray codes;
    for (const QString& row : rows)
        codes.append(row.section(QLatin1Char('\n'), 0, 0));
    const QJsonObject line{{QStringLiteral("age"), age}, {QStringLiteral("stored"), codes}};
    context.out() << QString::fromUtf8(QJsonDocument(line).toJson(QJsonDocument::Compact)) << Qt::endl;
    return 0;
}

const HostCommand preRequestCommand("prerequest", "run one pre-request pass and print the codes stored",
                                    {kServerOption}, &runPreRequest);

} // namespace
