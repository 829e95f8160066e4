#include "opsconfig/norvaneservice/db/databaseservice.h"

#include "core/loglibbinding.h"
#include "core/qualifiedname.h"

#include "qlx/dirs.h"

#include <QDir>
#include <QFileInfo>

namespace norvaneservice {

namespace {

const char kFolderName[] = "norvane";
const char kFileName[] = "norvane.db";

} // namespace

DatabaseService::DatabaseService() = default;

DatabaseService::~DatabaseService()
{
    // A subclass stops its worker first; one still running here is left alone
    // rather than destroyed under its feet.
    if (m_workerThread && m_workerThread->isRunning())
        static_cast<void>(m_workerThread.release());
    m_writeAccess.reset();
    m_readAccess.reset();
}

QString DatabaseService::databasePath()
{
    // The office home is fixed for the life of a process of the suite, so this is its one path; it is
    // not kept in a static because tests give each test a home of its own.
    return QDir::toNativeSeparators(qlx::dirs::officeHome() + QLatin1Char('/') + QLatin1String(kFolderName) +
                                    QLatin1Char('/') + QLatin1String(kFileName));
}

bool DatabaseService::Initialize()
{
    m_busy = false;
    const QString path = databasePath();
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        NORVANE_LOG_ERROR(L"mk norvane db path failed");
        return false;
    }

    m_readAccess = std::make_unique<DBAccess>(DBAccess::Role::Reader);
    if (!m_readAccess->Open(path, damageHandler())) {
        NORVANE_LOG_ERROR(L"read access connect failed, path=%s", path.toStdWString().c_str());
        return false;
    }
    if (m_readAccess->busy()) {
        m_busy = true;
        return false;
    }

    m_writeAccess = std::make_unique<DBAccess>(DBAccess::Role::Writer);
    if (!m_writeAccess->Open(path, damageHandler())) {
        NORVANE_LOG_ERROR(L"write access connect failed, path=%s", path.toStdWString().c_str());
        return false;
    }
    m_busy = m_writeAccess->busy();
    return !m_busy;
}

DBAccess::DamageHandler DatabaseService::damageHandler()
{
    return {};
}

} // namespace norvaneservice
