// ambrel-host prerequest: plays one of the suite's main applications, lets the newer Norvane service run
// one pre-request pass at once and prints the codes the database holds afterwards:
// {"age": earliest expiry in seconds since the epoch, "stored": [code...]}.
// Without --server the local configuration server runs in process on the bundled fixtures.

#include "hostcommand.h"
#include "hostcontext.h"
#include "hostevents.h"
#include "norvaneserverchoice.h"

#include "qlx/dirs.h"
#include "qlx/kpluginssettings.h"
#include "tuning/moduleknobs.h"
#include "vmolite/db/kdb.h"
#include "vmolite/db/kdbquery.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const char kAgeKey[] = "norvaneservice/prequest_minimized_age";
const char kMainApplication[] = "orvia";
const char* const kMainApplications[] = {"orvia", "zq", "qpd", "orviaoffice", "pdf"};
// The pass's answer: its timeout and up to three retries the server may ask for.
constexpr int kPassBoundMs = 60000;
// The CDN fetches after it: done when the stored rows stop changing for a while.
constexpr int kQuietMs = 1000;
constexpr int kCdnBoundMs = 10000;

const QCommandLineOption& kServerOption = NorvaneServerChoice::serverOption();

bool ageRecorded(qint64* age)
{
    const qlx::KPluginsSettings settings;
    if (!settings.contains(QLatin1String(kAgeKey)))
        return false;
    *age = settings.value(QLatin1String(kAgeKey)).toLongLong();
    return true;
}

QStringList storedRows()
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

// The host as a main application whose pass runs at once, whatever the age of an earlier one.
void setUpPass()
{
    // Only the suite's main applications keep the database fresh.
    if (!isMainApplication(QCoreApplication::applicationName()))
        QCoreApplication::setApplicationName(QLatin1String(kMainApplication));
    // At once, not after the service's minute.
    platform::tuning::prerequestFirstDelayMs().set(0);
    qlx::KPluginsSettings settings;
    settings.remove(QLatin1String(kAgeKey));
}

int printStored(HostContext& context, qint64 age)
{
    QJsonArray codes;
    for (const QString& row : storedRows())
        codes.append(row.section(QLatin1Char('\n'), 0, 0));
    const QJsonObject line{{QStringLiteral("age"), age}, {QStringLiteral("stored"), codes}};
    context.out() << QString::fromUtf8(QJsonDocument(line).toJson(QJsonDocument::Compact)) << Qt::endl;
    return 0;
}

int runPreRequest(HostContext& context)
{
    if (!context.arguments.isEmpty())
        return context.refuse(QStringLiteral("usage: ambrel-host prerequest [--server URL]"));
    if (!context.startServer(context.parser.value(kServerOption)))
        return 2;
    setUpPass();
    if (!context.norvaneService())
        return 2;
    qint64 age = 0;
    if (!hostevents::waitFor([&] { return ageRecorded(&age); }, kPassBoundMs)) {
        context.err() << "no pass within " << kPassBoundMs << " ms (another process holds the pre-request?)"
                      << Qt::endl;
        return 1;
    }
    hostevents::waitUntilSteady([] { return storedRows().join(QLatin1Char('\0')); }, kQuietMs, kCdnBoundMs);
    return printStored(context, age);
}

const HostCommand preRequestCommand("prerequest", "run one pre-request pass and print the codes stored",
                                    {kServerOption}, &runPreRequest);

} // namespace
