#include "core/resources/kprivilegeiconmgr.h"

#include "core/ambrelmgr.h"
#include "core/logline.h"

#include "vmolite/logging/kxloggerlite.h"
#include "vmolite/widgets/kdrawhelper.h"
#include "vmolite/widgets/kresourceloader.h"
#include "vmolite/widgets/kskin.h"

#include <QPointer>

namespace {

const char kIconTheme[] = "ambrel";
const char kIconFileType[] = "svg";
const char* const kIconFolders[] = {":/icons_svg/16x16", ":/icons_svg/24x24", ":/icons_svg/other"};
// Icons at the size the icon itself gives.
constexpr int kNaturalSize = -1;

QList<IKResourceLoader::IconFolder> iconFolders()
{
    QList<IKResourceLoader::IconFolder> folders;
    for (const char* folder : kIconFolders)
        folders.append({QLatin1String(folder), QLatin1String(kIconFileType)});
    return folders;
}

QStringList iconFolderPaths()
{
    QStringList paths;
    for (const char* folder : kIconFolders)
        paths.append(QLatin1String(folder));
    return paths;
}

} // namespace

class KPrivilegeIconMgr::Private
{
public:
    // One loader and the skin it was made for.
    struct Slot
    {
        QPointer<KResourceLoader> loader;
        QPointer<KSkin> skin;
    };

    KResourceLoader* loader(KPrivilegeIconMgr* owner, Slot& slot, bool registerTheme);

    QPointer<AmbrelMgr> mgr;
    Slot normal;
    Slot cleanSurface;
};

KResourceLoader* KPrivilegeIconMgr::Private::loader(KPrivilegeIconMgr* owner, Slot& slot, bool registerTheme)
{
    KSkin* skin = mgr ? mgr->skin() : nullptr;
    // A loader made while there was no skin is made again once the skin is
    // there, so that its icons follow the skin from then on.
    if (slot.loader && slot.skin.data() == skin)
        return slot.loader;
    delete slot.loader.data();

    // The skin owns its loaders; without a skin this manager does.
    QObject* parent = skin ? static_cast<QObject*>(skin) : static_cast<QObject*>(owner);
    auto* made = new KResourceLoader(parent);
    made->bindSkin(skin ? skin->resource() : nullptr);
    made->setupIconLoader(iconFolders(), QVariantMap(), 0);
    if (registerTheme)
        made->registerIconTheme(QLatin1String(kIconTheme), iconFolderPaths());
    slot.loader = made;
    slot.skin = skin;
    return made;
}

KPrivilegeIconMgr::KPrivilegeIconMgr(AmbrelMgr* mgr)
    : QObject(mgr)
    , d(std::make_unique<Private>())
{
    d->mgr = mgr;
    if (mgr)
        connect(mgr, &AmbrelMgr::skinChanged, this, &KPrivilegeIconMgr::resetLoaders);
}

KPrivilegeIconMgr::~KPrivilegeIconMgr()
{
    // The skin outlives this manager; nobody else asks these loaders.
    delete d->normal.loader.data();
    delete d->cleanSurface.loader.data();
}

QIcon KPrivilegeIconMgr::getIcon(const QString& name, const QObject* widget)
{
    if (widget && KDrawHelper::checkCleanSurface(widget)) {
        const QIcon icon = d->loader(this, d->cleanSurface, false)->icon(name, kNaturalSize);
        if (!icon.isNull())
            return icon;
    }
    const QIcon icon = d->loader(this, d->normal, true)->icon(name, kNaturalSize);
    if (icon.isNull())
        AMBREL_LOG(Warning, "Load icon resource failed!").addPair("name", name);
    return icon;
}

KResourceLoader* KPrivilegeIconMgr::normalLoader() const
{
    return d->normal.loader.data();
}

KResourceLoader* KPrivilegeIconMgr::cleanSurfaceLoader() const
{
    return d->cleanSurface.loader.data();
}

void KPrivilegeIconMgr::resetLoaders()
{
    // Only the normal loader follows skin changes.
    KResourceLoader* loader = d->normal.loader.data();
    if (!loader)
        return;
    loader->resetIconLoader();
    loader->setupIconLoader(iconFolders(), QVariantMap(), 0);
}
