#pragma once

#include <QObject>
#include <QPixmap>
#include <QString>

// Pixmaps by name from the module's compiled resources, in their dark
// variant when the host shows a dark skin. It keeps nothing: every call looks
// the files up again, so a skin change shows at the next call.
class KPrivilegePixmapMgr : public QObject
{
    Q_OBJECT

public:
    explicit KPrivilegePixmapMgr(QObject* parent = nullptr);
    ~KPrivilegePixmapMgr() override;

    // Null for an empty name or when no variant of it exists.
    QPixmap getPixmap(const QString& name) const;

    // Whether pixmaps are taken from the dark variants now.
    static bool isDarkSkin();
};
