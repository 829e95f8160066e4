#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

namespace testsupport {

// Takes the URLs the desktop is asked to open for the captured schemes, in place of a browser.
class DesktopUrlSink : public QObject
{
    Q_OBJECT

public:
    DesktopUrlSink() = default;
    // Gives the schemes back to the desktop.
    ~DesktopUrlSink() override;

    // Routes these schemes here; a later call adds to them.
    void capture(const QStringList& schemes);
    // Gives every captured scheme back to the desktop.
    void release();

    QList<QUrl> urls;

public Q_SLOTS:
    void open(const QUrl& url);

private:
    QStringList m_schemes;
};

} // namespace testsupport
