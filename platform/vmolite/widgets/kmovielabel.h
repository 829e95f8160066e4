#pragma once

#include <QLabel>
#include <QMovie>
#include <QPointer>
#include <QString>

// A label playing an animation file (GIF) in a loop from the moment it is set.
class KMovieLabel : public QLabel
{
    Q_OBJECT

public:
    explicit KMovieLabel(QWidget* parent = nullptr, const QString& file = QString());

    // Replaces the animation; an unreadable file leaves the label empty.
    void setMovieFile(const QString& file);
    QString movieFile() const { return m_file; }
    QMovie* currentMovie() const { return m_movie; }

private:
    QString m_file;
    QPointer<QMovie> m_movie;
};
