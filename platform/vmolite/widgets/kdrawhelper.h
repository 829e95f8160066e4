#pragma once

#include <QColor>
#include <QIcon>
#include <QPainterPath>
#include <QRectF>
#include <QString>
#include <QVariant>

class QObject;
class QWidget;

// The suite's drawing rules that widgets share: theme look-ups with defaults,
// theme classes of widgets, icons by name, rounded outlines.
namespace KDrawHelper {

// The dynamic property that marks a widget (and everything inside it) as
// drawn on a clean surface: a plain background without the skin's textures.
constexpr char kCleanSurfaceProperty[] = "cleanSurface";
// The dynamic property that holds a widget's theme class.
constexpr char kThemeClassProperty[] = "themeClassName";

// Property names of the theme.
extern const char* const Prop_Background;
extern const char* const Prop_BackgroundHover;
extern const char* const Prop_BackgroundPressed;
extern const char* const Prop_Border;
extern const char* const Prop_BorderWidth;
extern const char* const Prop_BorderRadius;
extern const char* const Prop_RoundFlags;
extern const char* const Prop_TextColor;

// Corners for getBoundPath and Prop_RoundFlags.
enum RoundFlag
{
    RoundTopLeft = 0x1,
    RoundTopRight = 0x2,
    RoundBottomLeft = 0x4,
    RoundBottomRight = 0x8,
    RoundAll = 0xF,
};

// Whether `object` or one of its ancestors carries the clean-surface mark.
bool checkCleanSurface(const QObject* object);

// Whether the suite shows a dark skin (the user's choice in the suite's
// settings, independent of the skin's name).
bool isDarkSkin();

// A colour of the theme (texts like "#RRGGBB" or "#AARRGGBB"); `defaultColor`
// when the theme has none. `fromPalette` names a palette of shared colours in
// place of a widget class; both live in the same theme table.
QColor getColorFromTheme(const QString& themeClass, const QString& property,
                         const QColor& defaultColor = QColor(), bool fromPalette = false);
// Any other value of the theme (numbers, flags); `defaultValue` when missing.
QVariant getHintFromTheme(const QString& themeClass, const QString& property,
                          const QVariant& defaultValue = QVariant());

// Theme classes of widgets.
void applyThemeClass(QObject* object, const QString& themeClass);
bool hasThemeClass(const QObject* object, const QString& themeClass = QString());
// Whether the application's theme defines the class `themeClass`.
bool hasThemeClass(const QString& themeClass);
// The object's theme class, else the nearest ancestor's, else its class name.
QString findObjectThemeClassName(const QObject* object);

// The icon `name` from the skin's icon folders (".svg" then ".png"); a dark
// variant ("<folder>/classic_dark/<name>") wins under a dark skin. Null when
// no folder has it. `size` -1 keeps the file's own size.
QIcon loadIcon(const QString& name, const QWidget* widget = nullptr, int size = -1);
// The icon of a file given by its path; null when it does not load.
QIcon loadFullPathIcon(const QString& path);

// The outline of `rect` with the corners in `flags` rounded by `radius`.
QPainterPath getBoundPath(const QRectF& rect, double radius, int flags = RoundAll);

} // namespace KDrawHelper
