/*
 * Joins the home folder and the relative part, which must bring its own leading slash because none
 * is added.
 */
#include "qlx/homefilepath.h"

#include "qlx/dirs.h"

namespace qlx {

HomeFilePath::HomeFilePath(QLatin1String relative)
    : m_relative(relative)
{}

QString HomeFilePath::path()
{
    const QString home = dirs::officeHome();
    if (home != m_home || m_path.isEmpty()) {
        m_path = home + m_relative;
        m_home = home;
    }
    return m_path;
}

} // namespace qlx
