#include "vmolite/widgets/kskin.h"

#include "host/kcoreapplication.h"

#include "testing/plugintesting.h"
#include "testing/skintesting.h"
#include "vmolite/widgets/kskiniconregistry.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

namespace {

const char kThemeFile[] = "theme.json";
const char kClassesKey[] = "classes";
// The suite's own classes in its dark skin; they win over a package's.
const char kHostDarkTheme[] = ":/hosttheme/dark";

// The "classes" object of a theme folder's file; empty when unreadable.
QJsonObject readThemeClasses(const QString& folder)
{
    QFile file(QDir(folder).filePath(QLatin1String(kThemeFile)));
    if (!file.open(QIODevice::ReadOnly))
        return QJsonObject();
    return QJsonDocument::fromJson(file.readAll()).object().value(QLatin1String(kClassesKey)).toObject();
}

} // namespace

class KSkin::Private
{
public:
    QString name = QStringLiteral("default");
    QList<SubPackage> subPackages;
    QPointer<KSkinIconRegistry> iconRegistry;
    mutable QHash<QString, QJsonObject> themeClasses; // by theme folder
};

KSkin::KSkin(QObject* parent)
    : QObject(parent)
    , d(std::make_unique<Private>())
{}

KSkin::~KSkin() = default;

QString KSkin::skinName() const
{
    return d->name;
}

void KSkin::setSkinName(const QString& name)
{
    d->name = name;
    Q_EMIT skinChanged();
    if (KCoreApplication* app = KCoreApplication::instance())
        Q_EMIT app->notifyAppSkinChange(name);
}

KLiteSkin::SkinInfo KSkin::getSkinInfo() const
{
    return {d->name, QString()};
}

KLiteSkin* KSkin::resource()
{
    return this;
}

void KSkin::addSubPackage(const QString& name, const QString& path, const QString& extra)
{
    d->subPackages.append({name, path, extra});
    d->themeClasses.remove(path);
}

QList<KSkin::SubPackage> KSkin::subPackages() const
{
    return d->subPackages;
}

KSkinIconRegistry* KSkin::iconRegistry()
{
    if (!platform::testing::skinIconRegistryAvailable())
        return nullptr;
    if (!d->iconRegistry)
        d->iconRegistry = new KSkinIconRegistry(this);
    return d->iconRegistry;
}

QVariant KSkin::themeValue(const QString& themeClass, const QString& property) const
{
    if (platform::testing::darkSkin()) {
        static const QJsonObject dark = readThemeClasses(QLatin1String(kHostDarkTheme));
        const QJsonValue value = dark.value(themeClass).toObject().value(property);
        if (!value.isUndefined() && !value.isNull())
            return value.toVariant();
    }
    for (int i = d->subPackages.size() - 1; i >= 0; --i) {
        const QString& folder = d->subPackages.at(i).path;
        auto found = d->themeClasses.find(folder);
        if (found == d->themeClasses.end())
            found = d->themeClasses.insert(folder, readThemeClasses(folder));
        const QJsonValue value = found->value(themeClass).toObject().value(property);
        if (!value.isUndefined() && !value.isNull())
            return value.toVariant();
    }
    return QVariant();
}

bool KSkin::hasThemeClass(const QString& themeClass) const
{
    for (const SubPackage& package : d->subPackages) {
        auto found = d->themeClasses.find(package.path);
        if (found == d->themeClasses.end())
            found = d->themeClasses.insert(package.path, readThemeClasses(package.path));
        if (found->contains(themeClass))
            return true;
    }
    return false;
}
