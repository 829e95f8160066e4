#include "vmolite/kskin.h"

class KSkin::Private
{
public:
    QString name = QStringLiteral("default");
    QList<SubPackage> subPackages;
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
}

QList<KSkin::SubPackage> KSkin::subPackages() const
{
    return d->subPackages;
}
