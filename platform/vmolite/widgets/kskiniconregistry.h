#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

// The skin's list of resource folders that icons are looked up in. Modules add
// their folders; what a folder's kind means is the skin's business.
class KSkinIconRegistry : public QObject
{
    Q_OBJECT

public:
    struct Folder
    {
        QString path;
        int kind = 0;
    };

    explicit KSkinIconRegistry(QObject* parent = nullptr);

    // A folder registered twice stays once, with the later kind.
    void registerFolder(const QString& path, int kind);
    QList<Folder> folders() const;
    QStringList folderPaths() const;

private:
    QList<Folder> m_folders;
};
