#pragma once

#include <QIcon>
#include <QObject>
#include <QString>

#include <memory>

class AmbrelMgr;
class KResourceLoader;

// Privilege icons from the SVG folders of the module's compiled resources,
// through the suite's icon loader so that they follow the skin. Widgets on a
// clean surface get their icons from a loader of their own.
class KPrivilegeIconMgr : public QObject
{
    Q_OBJECT

public:
    explicit KPrivilegeIconMgr(AmbrelMgr* mgr);
    ~KPrivilegeIconMgr() override;

    // `widget` (may be null) is what the icon is drawn on.
    QIcon getIcon(const QString& name, const QObject* widget);

    // The loaders made so far; null before first use or once the skin ended them.
    KResourceLoader* normalLoader() const;
    KResourceLoader* cleanSurfaceLoader() const;

private:
    void resetLoaders();

    class Private;
    std::unique_ptr<Private> d;
};
