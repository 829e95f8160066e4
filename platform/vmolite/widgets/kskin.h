#pragma once

#include "vmolite/widgets/kliteskin.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

#include <memory>

class KSkinIconRegistry;

// The application's skin: its name, its change signal and the theme
// sub-packages that modules add to it.
class KSkin : public QObject, public KLiteSkin
{
    Q_OBJECT

public:
    struct SubPackage
    {
        QString name;
        QString path;
        QString extra;
    };

    explicit KSkin(QObject* parent = nullptr);
    ~KSkin() override;

    QString skinName() const;
    // Changes the skin and emits skinChanged.
    void setSkinName(const QString& name);

    SkinInfo getSkinInfo() const override;
    // What resource loaders bind to.
    KLiteSkin* resource();

    void addSubPackage(const QString& name, const QString& path, const QString& extra);
    QList<SubPackage> subPackages() const;

    // The folders icons are looked up in; null when a test switches it off.
    KSkinIconRegistry* iconRegistry();

    // A value of the theme: "classes" -> themeClass -> property in the
    // "theme.json" of each sub-package's theme folder, the latest package
    // first; invalid when none has it.
    QVariant themeValue(const QString& themeClass, const QString& property) const;
    // Whether a sub-package's theme defines `themeClass`.
    bool hasThemeClass(const QString& themeClass) const;

Q_SIGNALS:
    void skinChanged();

private:
    class Private;
    std::unique_ptr<Private> d;
};
