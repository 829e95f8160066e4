#pragma once

#include <QByteArray>
#include <QIcon>
#include <QPixmap>
#include <QString>

class QObject;
struct VipModeConfig;

namespace Ambrel {

// The host's entry to resources: texts, icons, pixmaps, display styles, resource paths, the task-centre
// report. Operations are pure virtual, in a fixed order; there is no virtual destructor: the module owns the
// object.
class IKCommonHander
{
public:
    // The privilege text of `id`; empty when there is none.
    virtual QString getText(const QString& id) = 0;
    // The privilege icon `name` for `widget` (may be null); null when there is none.
    virtual QIcon getIcon(const QString& name, const QObject* widget) = 0;
    // The pixmap `name`, dark when the skin is; null when there is none.
    virtual QPixmap getPixmap(const QString& name) = 0;
    // Copies the display style of `mode` into `out`; a null `out` does nothing.
    virtual void getVipModeConfig(const QString& mode, VipModeConfig* out) = 0;
    // type 0: the path of an icon file of the resource pack; empty otherwise.
    virtual QString getResourcePath(const QString& name, int type) = 0;
    // Tells the task centre that `token` was finished; true once the report is
    // sent (its outcome is not reported).
    virtual bool reportTaskCenterInfo(const QString& token, const QString& platform,
                                      const QByteArray& extraJsonData) = 0;

protected:
    ~IKCommonHander() = default;
};

} // namespace Ambrel
