/*
 * Splits and joins path text alone, without looking at the file system.
 */
#include "win/winpath.h"

namespace win {

QString parentFolder(const QString& path)
{
    // The later separator wins: "a/b\c" has them at 1 and 3, giving "a/b".
    const int cut = qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return cut < 0 ? QString() : path.left(cut);
}

QString joinPath(const QString& folder, const QString& name)
{
    if (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}

} // namespace win
