#pragma once

#include <QIcon>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class KLiteSkin;

// The suite's icon loader: icons by name from folders of image files, drawn
// for the skin the loader is bound to.
class IKResourceLoader
{
public:
    // Folder and file type ("svg", "png") of one icon folder.
    using IconFolder = QPair<QString, QString>;

    // The skin whose icons the loader gives; null: the plain icons.
    virtual void bindSkin(KLiteSkin* skin) = 0;
    // Takes stock of the folders for the bound skin. A file
    // "<folder>/<skin name>/<icon>.<type>" stands in for "<folder>/<icon>.<type>".
    // `extra` and `flags` tune the suite's own loaders; none are defined here.
    virtual void setupIconLoader(const QList<IconFolder>& folders, const QVariantMap& extra, int flags) = 0;
    // Forgets what setupIconLoader found; theme registrations stay.
    virtual void resetIconLoader() = 0;
    // Makes the folders known under an icon theme name for the whole process.
    virtual void registerIconTheme(const QString& theme, const QStringList& folders) = 0;
    // The icon called `name`; size -1 keeps the icon scalable, a positive size
    // gives it at that many pixels square. Null when the loader has none.
    virtual QIcon icon(const QString& name, int size) const = 0;

protected:
    ~IKResourceLoader() = default;
};
