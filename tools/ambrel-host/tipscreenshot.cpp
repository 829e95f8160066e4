/*
 * Holds one picture of a tip in memory during the play and writes it as a PNG at the end. Without
 * a shot act each look() replaces the picture before it; with one, look() does nothing and the
 * first take() decides.
 */
#include "tipscreenshot.h"

#include "hostshot.h"
#include "tipkind.h"

#include <QTextStream>
#include <QWidget>

TipScreenshot::TipScreenshot(const QString& file, Target target, bool shotAct, QTextStream& err)
    : m_file(file)
    , m_target(target)
    , m_shotAct(shotAct)
    , m_err(err)
{}

void TipScreenshot::look(QWidget* host, QWidget* tip)
{
    if (wanted() && !m_shotAct)
        picture(host, tip);
}

bool TipScreenshot::take(QWidget* host, QWidget* tip)
{
    if (!wanted() || m_taken)
        return false;
    // Set before the picture is tried, so save() can tell a shot act that found nothing from one
    // never reached.
    m_taken = true;
    return picture(host, tip);
}

bool TipScreenshot::picture(QWidget* host, QWidget* tip)
{
    // TipWindow without a tip has no window to take, and an earlier picture stays as it was.
    QWidget* window = m_target == HostView ? host : (tip ? tip->window() : nullptr);
    if (!window)
        return false;
    m_image = hostshot::view(window, tipkind::openPopups(window));
    m_of = tip ? QString::fromLatin1(tip->metaObject()->className()) : QStringLiteral("the host window");
    if (tip && window != tip)
        m_of += QStringLiteral(" in its host window");
    return true;
}

QString TipScreenshot::save()
{
    if (!wanted())
        return QString();
    if (m_image.isNull()) {
        return m_shotAct && !m_taken ? QStringLiteral("the play never reached its shot act")
                                     : QStringLiteral("no tip came on screen to save");
    }
    if (!m_image.save(m_file, "PNG"))
        return QStringLiteral("cannot write ") + m_file;
    m_err << "screenshot of " << m_of << " saved to " << m_file << Qt::endl;
    return QString();
}
