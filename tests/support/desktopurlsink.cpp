/*
 * Routes chosen URL schemes to open(), which records each address in order; the destructor
 * unregisters them, so QDesktopServices keeps no handler on a destroyed object.
 */
#include "support/desktopurlsink.h"

#include <QDesktopServices>

namespace testsupport {

DesktopUrlSink::~DesktopUrlSink()
{
    release();
}

void DesktopUrlSink::capture(const QStringList& schemes)
{
    for (const QString& scheme : schemes) {
        QDesktopServices::setUrlHandler(scheme, this, "open");
        m_schemes.append(scheme);
    }
}

void DesktopUrlSink::release()
{
    for (const QString& scheme : m_schemes)
        QDesktopServices::unsetUrlHandler(scheme);
    m_schemes.clear();
}

void DesktopUrlSink::open(const QUrl& url)
{
    urls.append(url);
}

} // namespace testsupport
