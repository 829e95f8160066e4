#pragma once

#include <QImage>
#include <QPointer>
#include <QString>

class QTextStream;
class QWidget;

// --screenshot: what the user sees of a tip, saved once the run is over. The act "shot" takes it where it
// stands in the play; without one it is the last sight of a tip: the player shows it the tip right
// before each act and once more after the last, and the latest of those is kept.
class TipScreenshot
{
public:
    enum Target
    {
        HostView,  // the host window with the tip and what is over it
        TipWindow, // the window the tip is in: a dialog alone, a widget in its host window
    };

    TipScreenshot(const QString& file, Target target, bool shotAct, QTextStream& err);

    bool wanted() const { return !m_file.isEmpty(); }
    // A sight of `tip` on screen; kept unless the play has a "shot" act.
    void look(QWidget* host, QWidget* tip);
    // The act "shot": this sight is the screenshot; false when there is nothing to take.
    bool take(QWidget* host, QWidget* tip);
    // Writes the screenshot; why it could not, or empty when it did or none was asked for.
    QString save();

private:
    bool picture(QWidget* host, QWidget* tip);

    QString m_file;
    Target m_target;
    bool m_shotAct;
    QTextStream& m_err;
    bool m_taken = false;
    QImage m_image;
    QString m_of; // what the picture shows
};
