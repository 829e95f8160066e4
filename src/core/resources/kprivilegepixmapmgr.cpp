/*
 * Resolves a pixmap name to a compiled-in resource by trying path patterns in order and loading
 * the first file that exists. With a dark skin the dark patterns are tried first, and the normal
 * ones serve as the fallback for names without a dark variant.
 */
#include "core/resources/kprivilegepixmapmgr.h"

#include "vmolite/widgets/kdrawhelper.h"
#include "vmolite/widgets/kskin.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

namespace {

const char kDarkSkinSuffix[] = "_dark";
const char kDarkModeMark[] = "darkmode";

// Lookup order within each list; a name that carries its extension is found
// by the last pattern.
const QStringList& normalPatterns()
{
    static const QStringList patterns = {QStringLiteral(":/images/%1.svg"), QStringLiteral(":/images/%1.png"),
                                         QStringLiteral(":/images/%1")};
    return patterns;
}

const QStringList& darkPatterns()
{
    // Derived from the normal list so that both keep the same lookup order: ":/images/%1.svg"
    // loses its colon and becomes ":ambrel/images/%1.svg".
    static const QStringList patterns = [] {
        QStringList dark;
        for (const QString& pattern : normalPatterns())
            dark.append(QStringLiteral(":ambrel") + pattern.mid(1));
        return dark;
    }();
    return patterns;
}

// The first of the patterns' files that exists, or an empty text.
QString firstExisting(const QStringList& patterns, const QString& name)
{
    for (const QString& pattern : patterns) {
        // "crown.png" is tried as crown.png.svg, then crown.png.png, and is found as crown.png by
        // the last pattern.
        const QString path = pattern.arg(name);
        if (QFile::exists(path))
            return path;
    }
    return QString();
}

} // namespace

KPrivilegePixmapMgr::KPrivilegePixmapMgr(QObject* parent)
    : QObject(parent)
{}

KPrivilegePixmapMgr::~KPrivilegePixmapMgr() = default;

bool KPrivilegePixmapMgr::isDarkSkin()
{
    if (KDrawHelper::isDarkSkin())
        return true;
    QCoreApplication* app = QCoreApplication::instance();
    // When the draw helper reports no dark skin, the name of the KSkin found below the application
    // object decides. Without an application or a skin the answer is "not dark".
    const KSkin* skin = app ? app->findChild<KSkin*>() : nullptr;
    if (!skin)
        return false;
    const QString skinName = skin->getSkinInfo().name;
    return skinName.endsWith(QLatin1String(kDarkSkinSuffix)) ||
           skinName.contains(QLatin1String(kDarkModeMark));
}

QPixmap KPrivilegePixmapMgr::getPixmap(const QString& name) const
{
    if (name.isEmpty())
        return QPixmap();
    QString path;
    if (isDarkSkin())
        path = firstExisting(darkPatterns(), name);
    if (path.isEmpty())
        path = firstExisting(normalPatterns(), name);
    // Only existence was checked so far: a file that is there but cannot be decoded gives a null
    // pixmap, and no further pattern is tried.
    return path.isEmpty() ? QPixmap() : QPixmap(path);
}
