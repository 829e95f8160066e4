#include "vmolite/widgets/kdrawhelper.h"

#include "testing/skintesting.h"
#include "vmolite/widgets/kskin.h"
#include "vmolite/widgets/kskiniconregistry.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QObject>
#include <QPixmap>
#include <QStringList>
#include <QVariant>

namespace KDrawHelper {

const char* const Prop_Background = "background";
const char* const Prop_BackgroundHover = "background-hover";
const char* const Prop_BackgroundPressed = "background-pressed";
const char* const Prop_Border = "border";
const char* const Prop_BorderWidth = "border-width";
const char* const Prop_BorderRadius = "border-radius";
const char* const Prop_RoundFlags = "round-flags";
const char* const Prop_TextColor = "color";

namespace {

// Icon folders of the suite itself; a skin's registered folders come first.
const char* const kBuiltInIconFolders[] = {":/icons_svg/16x16", ":/icons_svg/24x24", ":/icons_svg/other",
                                           ":/hosttheme/icons"};
const char kDarkFolder[] = "classic_dark";
const char* const kIconSuffixes[] = {".svg", ".png"};

KSkin* applicationSkin()
{
    QCoreApplication* app = QCoreApplication::instance();
    return app ? app->findChild<KSkin*>() : nullptr;
}

QVariant themeValue(const QString& themeClass, const QString& property)
{
    KSkin* skin = applicationSkin();
    return skin ? skin->themeValue(themeClass, property) : QVariant();
}

// "#AARRGGBB" as the suite writes it; QColor reads "#RRGGBB" and names itself.
QColor parseColor(const QString& text)
{
    if (text.size() == 9 && text.startsWith(QLatin1Char('#'))) {
        bool ok = false;
        const uint argb = text.midRef(1).toUInt(&ok, 16);
        if (ok)
            return QColor::fromRgba(argb);
    }
    return QColor(text);
}

QStringList iconFolders()
{
    QStringList folders;
    if (KSkin* skin = applicationSkin()) {
        if (KSkinIconRegistry* registry = skin->iconRegistry())
            folders = registry->folderPaths();
    }
    for (const char* folder : kBuiltInIconFolders) {
        if (!folders.contains(QLatin1String(folder)))
            folders.append(QLatin1String(folder));
    }
    return folders;
}

QString findIconFile(const QString& folder, const QString& name)
{
    for (const char* suffix : kIconSuffixes) {
        const QString path = folder + QLatin1Char('/') + name + QLatin1String(suffix);
        if (QFileInfo::exists(path))
            return path;
    }
    return QString();
}

} // namespace

bool checkCleanSurface(const QObject* object)
{
    for (const QObject* current = object; current; current = current->parent()) {
        const QVariant mark = current->property(kCleanSurfaceProperty);
        if (mark.isValid())
            return mark.toBool();
    }
    return false;
}

bool isDarkSkin()
{
    return platform::testing::darkSkin();
}

QColor getColorFromTheme(const QString& themeClass, const QString& property, const QColor& defaultColor,
                         bool fromPalette)
{
    Q_UNUSED(fromPalette) // palettes and classes share one table
    const QVariant value = themeValue(themeClass, property);
    if (!value.isValid())
        return defaultColor;
    const QColor color = parseColor(value.toString());
    return color.isValid() ? color : defaultColor;
}

QVariant getHintFromTheme(const QString& themeClass, const QString& property, const QVariant& defaultValue)
{
    const QVariant value = themeValue(themeClass, property);
    return value.isValid() ? value : defaultValue;
}

void applyThemeClass(QObject* object, const QString& themeClass)
{
    if (object)
        object->setProperty(kThemeClassProperty, themeClass);
}

bool hasThemeClass(const QObject* object, const QString& themeClass)
{
    if (!object)
        return false;
    const QString own = object->property(kThemeClassProperty).toString();
    return themeClass.isEmpty() ? !own.isEmpty() : own == themeClass;
}

bool hasThemeClass(const QString& themeClass)
{
    KSkin* skin = applicationSkin();
    return skin && !themeClass.isEmpty() && skin->hasThemeClass(themeClass);
}

QString findObjectThemeClassName(const QObject* object)
{
    for (const QObject* current = object; current; current = current->parent()) {
        const QString own = current->property(kThemeClassProperty).toString();
        if (!own.isEmpty())
            return own;
    }
    return object ? QString::fromLatin1(object->metaObject()->className()) : QString();
}

QIcon loadIcon(const QString& name, const QWidget* widget, int size)
{
    Q_UNUSED(widget)
    if (name.isEmpty())
        return QIcon();
    const bool dark = isDarkSkin();
    for (const QString& folder : iconFolders()) {
        QString file =
            dark ? findIconFile(folder + QLatin1Char('/') + QLatin1String(kDarkFolder), name) : QString();
        if (file.isEmpty())
            file = findIconFile(folder, name);
        if (file.isEmpty())
            continue;
        if (size > 0)
            return QIcon(QIcon(file).pixmap(size, size));
        return QIcon(file);
    }
    return QIcon();
}

QIcon loadFullPathIcon(const QString& path)
{
    if (path.isEmpty())
        return QIcon();
    const QPixmap pixmap(path);
    return pixmap.isNull() ? QIcon() : QIcon(pixmap);
}

QPainterPath getBoundPath(const QRectF& rect, double radius, int flags)
{
    QPainterPath path;
    const double r = qBound(0.0, radius, qMin(rect.width(), rect.height()) / 2);
    const double d = 2 * r;
    path.moveTo(rect.left() + ((flags & RoundTopLeft) ? r : 0), rect.top());
    if (flags & RoundTopRight)
        path.arcTo(QRectF(rect.right() - d, rect.top(), d, d), 90, -90);
    else
        path.lineTo(rect.topRight());
    if (flags & RoundBottomRight)
        path.arcTo(QRectF(rect.right() - d, rect.bottom() - d, d, d), 0, -90);
    else
        path.lineTo(rect.bottomRight());
    if (flags & RoundBottomLeft)
        path.arcTo(QRectF(rect.left(), rect.bottom() - d, d, d), 270, -90);
    else
        path.lineTo(rect.bottomLeft());
    if (flags & RoundTopLeft)
        path.arcTo(QRectF(rect.left(), rect.top(), d, d), 180, -90);
    else
        path.lineTo(rect.topLeft());
    path.closeSubpath();
    return path;
}

} // namespace KDrawHelper
