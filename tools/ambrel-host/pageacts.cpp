#include "pageacts.h"

#include "testing/widgettesting.h"
#include "vmolite/web/kcefviewwidget.h"

#include <QApplication>

#include <algorithm>

namespace {

// How often an act looks for its target.
constexpr int kPollMs = 50;

// Whether a web view is there that `wanted` says yes to.
bool anyWebView(const std::function<bool(const KCefViewWidget*)>& wanted)
{
    const QList<QWidget*> widgets = QApplication::allWidgets();
    return std::any_of(widgets.cbegin(), widgets.cend(), [&](QWidget* widget) {
        const auto* view = qobject_cast<KCefViewWidget*>(widget);
        return view && wanted(view);
    });
}

QList<PageActs::Act> actTable()
{
    return {
        // The page of the tip's web view closes it, as the page's own close button does.
        {QStringLiteral("close"), true, &PageActs::pageOnScreen,
         [] { platform::testing::closeWebViewPages(); }},
        // The page of the tip's web view fails to load.
        {QStringLiteral("load-error"), true,
         [] { return anyWebView([](const KCefViewWidget* view) { return !view->url().isEmpty(); }); },
         [] { platform::testing::failWebViewLoads(); }},
    };
}

} // namespace

bool PageActs::pageOnScreen()
{
    return anyWebView([](const KCefViewWidget* view) { return view->isLoaded() && view->isVisible(); });
}

PageActs::PageActs(QObject* parent)
    : QObject(parent)
{
    m_poll.setInterval(kPollMs);
    connect(&m_poll, &QTimer::timeout, this, &PageActs::tryNext);
}

QStringList PageActs::knownNames()
{
    QStringList names;
    for (const Act& act : actTable())
        names.append(act.name);
    return names;
}

bool PageActs::parse(const QStringList& names, QString* error)
{
    const QList<Act> table = actTable();
    for (const QString& name : names) {
        auto found =
            std::find_if(table.cbegin(), table.cend(), [&](const Act& act) { return act.name == name; });
        if (found == table.cend()) {
            *error = QStringLiteral("act \"%1\" does not play on a tip's page (these do: %2)")
                         .arg(name, knownNames().join(QLatin1String(", ")));
            return false;
        }
        m_acts.append(*found);
    }
    return true;
}

void PageActs::start()
{
    if (!m_acts.isEmpty())
        m_poll.start();
}

void PageActs::tipAnswered()
{
    m_waitingForAnswer = false;
    if (m_next >= m_acts.size())
        m_poll.stop();
}

void PageActs::tryNext()
{
    if (m_waitingForAnswer)
        return;
    if (m_next >= m_acts.size()) {
        m_poll.stop();
        return;
    }
    const Act act = m_acts.at(m_next);
    if (!act.ready())
        return;
    if (!m_started) {
        m_started = true;
        Q_EMIT aboutToPlay();
    }
    // The tip may answer inside the act itself.
    ++m_next;
    m_waitingForAnswer = act.endsTip;
    Q_EMIT actPlayed(act.name);
    act.play();
}
