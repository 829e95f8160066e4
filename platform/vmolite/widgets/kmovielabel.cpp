/*
 * Swaps the label's QMovie: the old one is stopped and deleted later, the new one is shown only if
 * its file can be read.
 */
#include "vmolite/widgets/kmovielabel.h"

#include <QMovie>

KMovieLabel::KMovieLabel(QWidget* parent, const QString& file)
    : QLabel(parent)
{
    setAlignment(Qt::AlignCenter);
    setScaledContents(true);
    if (!file.isEmpty())
        setMovieFile(file);
}

void KMovieLabel::setMovieFile(const QString& file)
{
    m_file = file;
    if (m_movie) {
        m_movie->stop();
        // Deferred, as the label still refers to this movie until setMovie below.
        m_movie->deleteLater();
    }
    auto* movie = new QMovie(file, QByteArray(), this);
    if (!movie->isValid()) {
        delete movie;
        setMovie(nullptr);
        clear();
        return;
    }
    m_movie = movie;
    setMovie(movie);
    movie->start();
}
