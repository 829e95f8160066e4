#pragma once

#include <QLatin1String>
#include <QString>

namespace qlx {

// The path of a file under the suite's home folder that is asked for often
// (every log line, every event): made again only when the home folder changes.
// Not shared between threads; keep one per thread.
class HomeFilePath
{
public:
    explicit HomeFilePath(QLatin1String relative);

    QString path();

private:
    QLatin1String m_relative;
    QString m_home;
    QString m_path;
};

} // namespace qlx
