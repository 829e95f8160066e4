#pragma once

#include <QObject>
#include <QStringList>

// The application's set of translations. Modules add their files; each is
// installed once.
namespace qlx {

class KAppTranslators : public QObject
{
    Q_OBJECT

public:
    explicit KAppTranslators(QObject* parent = nullptr);

    // Installs each file of `files` (".qm" names) from `folder`'s sub-folder of
    // the interface language, else from `folder` itself; true when all
    // of them loaded. A file already installed is not installed again.
    bool installTranslation(const QString& folder, const QStringList& files);
    // The absolute paths installed so far, oldest first.
    QStringList installedFiles() const;
    // Every (folder, files) request, also those that failed.
    QList<QPair<QString, QStringList>> requests() const;

private:
    QStringList m_installed;
    QList<QPair<QString, QStringList>> m_requests;
};

} // namespace qlx
