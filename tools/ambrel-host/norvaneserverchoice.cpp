/*
 * Settles on one base URL, either the address given or that of a server it starts itself, and
 * writes it into the application's domain manager. apply() therefore needs a running
 * KCoreApplication that has one. The local server belongs to this object and stops being available
 * with it, so the object has to live as long as requests are made.
 */
#include "norvaneserverchoice.h"

#include "hostcontext.h"

#include "knorvanedevfixtures.h"

#include "host/kcoreapplication.h"
#include "host/kdomainmgr.h"

#include <QFileInfo>

namespace {

const char kDomainKey[] = "norvane";
// The survey pop-up's pages; the host's web view shows whatever page the address names.
const char kSurveyDomainKey[] = "personalweb";

} // namespace

const QCommandLineOption& NorvaneServerChoice::serverOption()
{
    static const QCommandLineOption option(QStringLiteral("server"),
                                           QStringLiteral("base URL of the Norvane service (default: a "
                                                          "local server on the bundled fixtures)."),
                                           QStringLiteral("URL"));
    return option;
}

bool NorvaneServerChoice::apply(HostContext& context, const QString& server)
{
    QString base = server;
    if (base.isEmpty()) {
        const QString fixtures = KNorvaneDevFixtures::defaultFolder();
        if (!QFileInfo(fixtures).isDir()) {
            context.err() << "no fixture folder " << fixtures << Qt::endl;
            return false;
        }
        m_local = std::make_unique<KNorvaneDevServer>();
        m_local->setFixturesFolder(fixtures);
        if (!m_local->listen(0)) {
            context.err() << "cannot start the local server: " << m_local->errorString() << Qt::endl;
            return false;
        }
        // The call to listen() named no fixed port, so the address is asked of the server once it
        // is listening.
        base = m_local->url().toString();
    }
    // Drops each trailing slash, so "host//" becomes "host" and a path that starts with a slash
    // can be appended without doubling it.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    KDomainMgr* domains =
        KCoreApplication::instance() ? KCoreApplication::instance()->getDomainMgr() : nullptr;
    if (!domains) {
        context.err() << "the application has no domain manager" << Qt::endl;
        return false;
    }
    domains->setDomainUrl(QLatin1String(kDomainKey), base);
    if (domains->getDomainUrl(QLatin1String(kSurveyDomainKey)).isEmpty())
        domains->setDomainUrl(QLatin1String(kSurveyDomainKey), base);
    context.err() << "norvane: " << base << Qt::endl;
    // Stored only on success: after a failed first apply(), base() is still empty.
    m_base = base;
    return true;
}
