#include "vmolite/widgets/kskiniconregistry.h"

KSkinIconRegistry::KSkinIconRegistry(QObject* parent)
    : QObject(parent)
{}

void KSkinIconRegistry::registerFolder(const QString& path, int kind)
{
    for (Folder& folder : m_folders) {
        if (folder.path == path) {
            folder.kind = kind;
            return;
        }
    }
    m_folders.append({path, kind});
}

QList<KSkinIconRegistry::Folder> KSkinIconRegistry::folders() const
{
    return m_folders;
}

QStringList KSkinIconRegistry::folderPaths() const
{
    QStringList paths;
    for (const Folder& folder : m_folders)
        paths.append(folder.path);
    return paths;
}
