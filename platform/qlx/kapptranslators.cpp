/*
 * Loads translation files into the application and remembers which were installed. Each name is
 * resolved to one absolute path, and that path is the key for skipping repeats. Qt searches the
 * most recently installed translator first, so the order of requests decides which text wins.
 */
#include "qlx/kapptranslators.h"

#include "qlx/i18n.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTranslator>

namespace qlx {

KAppTranslators::KAppTranslators(QObject* parent)
    : QObject(parent)
{}

bool KAppTranslators::installTranslation(const QString& folder, const QStringList& files)
{
    m_requests.append({folder, files});
    bool all = true;
    for (const QString& file : files) {
        // The interface language's sub-folder first, then the folder itself.
        QString path = QDir(folder).absoluteFilePath(qlx::i18n::language(1, true) + QLatin1Char('/') + file);
        if (!QFileInfo::exists(path))
            path = QDir(folder).absoluteFilePath(file);
        // A repeat counts as success and leaves the result unchanged.
        if (m_installed.contains(path))
            continue;
        auto* translator = new QTranslator(this);
        if (!translator->load(path)) {
            delete translator;
            // A file that fails does not stop the others and is not remembered, so a later request
            // tries it again.
            all = false;
            continue;
        }
        QCoreApplication::installTranslator(translator);
        m_installed.append(path);
    }
    return all;
}

QStringList KAppTranslators::installedFiles() const
{
    return m_installed;
}

QList<QPair<QString, QStringList>> KAppTranslators::requests() const
{
    return m_requests;
}

} // namespace qlx
