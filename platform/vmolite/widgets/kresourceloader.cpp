/*
 * Builds a map from icon name to file and answers lookups from it. setupIconLoader does the folder
 * reading; icon and iconFile only consult the map. The bound skin's name picks an extra subfolder
 * during that reading, so bindSkin has to come before setupIconLoader to affect the icons.
 * Registered icon themes are a separate table, shared by the loaders of the process and guarded by
 * a mutex, and icon does not look there.
 */
#include "vmolite/widgets/kresourceloader.h"

#include "vmolite/widgets/kliteskin.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QPixmap>

namespace {

struct ThemeRegistry
{
    QMutex mutex;
    QHash<QString, QStringList> folders;
};

ThemeRegistry& themes()
{
    static ThemeRegistry registry;
    return registry;
}

// Icon name -> file, for the files of one type directly inside `folder`.
void collect(QHash<QString, QString>& files, const QString& folder, const QString& type)
{
    const QDir dir(folder);
    if (!dir.exists())
        return;
    const QStringList names = dir.entryList({QStringLiteral("*.") + type}, QDir::Files, QDir::Name);
    // completeBaseName cuts the last suffix only: close.hover.svg is named close.hover.
    for (const QString& fileName : names)
        files.insert(QFileInfo(fileName).completeBaseName(), dir.filePath(fileName));
}

} // namespace

class KResourceLoader::Private
{
public:
    KLiteSkin* skin = nullptr; // the skin is the loader's parent, or null
    QList<IconFolder> folders;
    QHash<QString, QString> files; // icon name -> file, first folder wins
    int setupCount = 0;
};

KResourceLoader::KResourceLoader(QObject* parent)
    : QObject(parent)
    , d(std::make_unique<Private>())
{}

KResourceLoader::~KResourceLoader() = default;

void KResourceLoader::bindSkin(KLiteSkin* skin)
{
    d->skin = skin;
}

void KResourceLoader::setupIconLoader(const QList<IconFolder>& folders, const QVariantMap& extra, int flags)
{
    Q_UNUSED(extra)
    Q_UNUSED(flags)
    d->folders = folders;
    d->files.clear();
    const QString skinName = d->skin ? d->skin->getSkinInfo().name : QString();
    // Later folders must not replace earlier ones: collect in reverse order.
    for (auto it = folders.crbegin(); it != folders.crend(); ++it) {
        // The skin's subfolder is read second and overrides its own folder only. With folders A
        // and B and a skin named dark, a save icon in A beats one in B/dark, while one in A/dark
        // beats both.
        QHash<QString, QString> inFolder;
        collect(inFolder, it->first, it->second);
        if (!skinName.isEmpty())
            collect(inFolder, QDir(it->first).filePath(skinName), it->second);
        for (auto file = inFolder.cbegin(); file != inFolder.cend(); ++file)
            d->files.insert(file.key(), file.value());
    }
    ++d->setupCount;
}

void KResourceLoader::resetIconLoader()
{
    // The bound skin, the setup count and the registered themes stay.
    d->folders.clear();
    d->files.clear();
}

void KResourceLoader::registerIconTheme(const QString& theme, const QStringList& folders)
{
    ThemeRegistry& registry = themes();
    QMutexLocker lock(&registry.mutex);
    // Replaces the list the theme had before, if any.
    registry.folders.insert(theme, folders);
}

QIcon KResourceLoader::icon(const QString& name, int size) const
{
    const QString file = d->files.value(name);
    if (file.isEmpty())
        return QIcon();
    QIcon icon(file);
    // A positive size fixes the icon to one pixmap of at most size by size; otherwise the icon
    // stays backed by its file.
    if (size > 0 && !icon.isNull())
        return QIcon(icon.pixmap(size, size));
    return icon;
}

QStringList KResourceLoader::iconThemeFolders(const QString& theme)
{
    ThemeRegistry& registry = themes();
    QMutexLocker lock(&registry.mutex);
    return registry.folders.value(theme);
}

QList<IKResourceLoader::IconFolder> KResourceLoader::iconFolders() const
{
    return d->folders;
}

QString KResourceLoader::iconFile(const QString& name) const
{
    return d->files.value(name);
}

int KResourceLoader::setupCount() const
{
    return d->setupCount;
}

QString KResourceLoader::boundSkinName() const
{
    return d->skin ? d->skin->getSkinInfo().name : QString();
}
