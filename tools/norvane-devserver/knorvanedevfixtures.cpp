#include "knorvanedevfixtures.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

namespace {

constexpr int kMaxCodeLength = 128;
// A fixture is one channel's answer; anything larger is a mistake, not a fixture.
constexpr qint64 kMaxFixtureBytes = 4 * 1024 * 1024;

// Relative to the executable's own directory, so the working directory does not matter.
const char kBundledBesideExecutables[] = "/../norvane-devserver/fixtures";
const char kItemSuffix[] = ".json";
// A code that passed isSafeCode has no dot, so an item lookup can never open a fault file.
const char kFaultSuffix[] = ".fault.json";
const char kPreRequestFile[] = "preqeust.json";
const char kCdnFolder[] = "cdn/";
const char kFilesFolder[] = "files/";
constexpr int kMaxFilePathLength = 256;
const char kServerPlaceholder[] = "${SERVER}";

// The file `name` holds one JSON object; otherwise `error` says why not.
bool parseObject(const QString& name, const QByteArray& content, QJsonObject* object, QString* error)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(content, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        *error =
            QStringLiteral("%1: %2 at offset %3").arg(name, parseError.errorString()).arg(parseError.offset);
        return false;
    }
    // Valid JSON such as [1] gives no parse error, so it needs a test and a message of its own.
    if (!doc.isObject()) {
        *error = QStringLiteral("%1 is not a JSON object").arg(name);
        return false;
    }
    *object = doc.object();
    return true;
}

} // namespace

// canonicalFilePath removes the "/../" and resolves links. The fallback macro has to be a string
// literal given by the build.
QString KNorvaneDevFixtures::defaultFolder()
{
    const QFileInfo beside(QCoreApplication::applicationDirPath() + QLatin1String(kBundledBesideExecutables));
    if (beside.isDir())
        return beside.canonicalFilePath();
    return QStringLiteral(NORVANE_DEVSERVER_FIXTURES_DIR);
}

void KNorvaneDevFixtures::setFolder(const QString& folder)
{
    m_folder = folder;
    // The counts are keyed by code alone, so those of the old folder would otherwise carry over to
    // an equal file in the new one.
    m_faultUses.clear();
}

bool KNorvaneDevFixtures::isSafeCode(const QString& code)
{
    if (code.isEmpty() || code.size() > kMaxCodeLength)
        return false;
    // Comparing code units with ASCII ranges refuses letters such as "é". With no dot and no
    // slash, a code cannot lead to another folder.
    for (const QChar c : code) {
        const ushort u = c.unicode();
        const bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
                        u == '_' || u == '-';
        if (!ok)
            return false;
    }
    return true;
}

bool KNorvaneDevFixtures::isSafeFilePath(const QString& path)
{
    if (path.isEmpty() || path.size() > kMaxFilePathLength)
        return false;
    // split keeps empty parts, so a leading, trailing or doubled slash is caught: "a//b" gives
    // "a", "" and "b", and the empty name is refused.
    for (const QString& name : path.split(QLatin1Char('/'))) {
        // Refusing a leading dot also refuses "." and "..", which would step through folders.
        if (name.isEmpty() || name.startsWith(QLatin1Char('.')))
            return false;
        for (const QChar c : name) {
            const ushort u = c.unicode();
            const bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
                            u == '_' || u == '-' || u == '.';
            if (!ok)
                return false;
        }
    }
    return true;
}

KNorvaneDevFixtures::Read KNorvaneDevFixtures::readFile(const QString& name, QByteArray* content,
                                                        QByteArray* signature, QString* error,
                                                        bool substitute) const
{
    if (m_folder.isEmpty())
        return Read::Missing;
    const QString path = QDir(m_folder).filePath(name);
    const QFileInfo info(path);
    if (!info.exists())
        return Read::Missing;
    if (!info.isFile() || info.size() > kMaxFixtureBytes) {
        *error = QStringLiteral("%1 is not a file of at most %2 bytes").arg(name).arg(kMaxFixtureBytes);
        return Read::Failed;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(name, file.errorString());
        return Read::Failed;
    }
    // Read at its size (one byte more shows a file that grew): a buffer of the largest size allowed
    // would stay allocated with the answer.
    *content = file.read(qMin(file.size(), kMaxFixtureBytes) + 1);
    if (content->size() > kMaxFixtureBytes) {
        *error = QStringLiteral("%1 is not a file of at most %2 bytes").arg(name).arg(kMaxFixtureBytes);
        content->clear();
        return Read::Failed;
    }
    if (signature) {
        *signature = QCryptographicHash::hash(*content, QCryptographicHash::Sha1) +
                     QByteArray::number(info.lastModified().toMSecsSinceEpoch());
    }
    if (substitute && !m_serverBase.isEmpty())
        content->replace(kServerPlaceholder, m_serverBase.toUtf8());
    return Read::Ok;
}

KNorvaneDevFixtures::Lookup KNorvaneDevFixtures::item(const QString& code, QJsonObject* item,
                                                      QString* error) const
{
    QByteArray content;
    const QString name = code + QLatin1String(kItemSuffix);
    switch (readFile(name, &content, nullptr, error)) {
    case Read::Missing:
        return Lookup::Missing;
    case Read::Failed:
        return Lookup::Broken;
    case Read::Ok:
        break;
    }
    if (!parseObject(name, content, item, error))
        return Lookup::Broken;
    return Lookup::Found;
}

// A use is counted only after the file was read, parsed and checked, so a broken file uses up
// nothing.
KNorvaneDevFixtures::Lookup KNorvaneDevFixtures::takeFault(const QString& code, KNorvaneDevFault* fault,
                                                           QString* error)
{
    QByteArray content;
    QByteArray signature;
    const QString name = code + QLatin1String(kFaultSuffix);
    switch (readFile(name, &content, &signature, error)) {
    case Read::Missing:
        // Forgetting the count lets the same file, put back later with an equal signature, start
        // afresh.
        m_faultUses.remove(code);
        return Lookup::Missing;
    case Read::Failed:
        return Lookup::Broken;
    case Read::Ok:
        break;
    }
    QJsonObject object;
    if (!parseObject(name, content, &object, error))
        return Lookup::Broken;
    KNorvaneDevFault parsed;
    QString reason;
    if (!KNorvaneDevFault::fromJson(object, &parsed, &reason)) {
        *error = QStringLiteral("%1: %2").arg(name, reason);
        return Lookup::Broken;
    }
    // A new code gets an entry with an empty signature. One taken from a file is never empty, so
    // the first use always goes through the reset below.
    Use& use = m_faultUses[code];
    if (use.signature != signature)
        use = Use{signature, 0};
    // With times 2, the calls that find `used` at 0 and 1 get the fault and the third gets
    // Missing. A negative value skips the test.
    if (parsed.times >= 0 && use.used >= parsed.times)
        return Lookup::Missing;
    ++use.used;
    *fault = parsed;
    return Lookup::Found;
}

// On Broken, `items` may already hold the entries read before the bad one, so callers should drop
// it.
KNorvaneDevFixtures::Lookup KNorvaneDevFixtures::preRequestItems(QJsonArray* items, QString* error) const
{
    QByteArray content;
    const QString name = QLatin1String(kPreRequestFile);
    switch (readFile(name, &content, nullptr, error)) {
    case Read::Missing:
        return Lookup::Missing;
    case Read::Failed:
        return Lookup::Broken;
    case Read::Ok:
        break;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(content, &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isArray()) {
        *error = QStringLiteral("%1 is not a JSON array of codes or items").arg(name);
        return Lookup::Broken;
    }
    for (const QJsonValue& entry : doc.array()) {
        if (entry.isObject()) {
            items->append(entry);
            continue;
        }
        // toString gives an empty string for a number, a bool or null, and isSafeCode refuses
        // that, so such entries end as Broken.
        const QString code = entry.toString();
        if (!isSafeCode(code)) {
            *error = QStringLiteral("%1 names an invalid code").arg(name);
            return Lookup::Broken;
        }
        QJsonObject object;
        switch (item(code, &object, error)) {
        case Lookup::Found:
            items->append(object);
            break;
        case Lookup::Missing:
            break;
        case Lookup::Broken:
            return Lookup::Broken;
        }
    }
    return Lookup::Found;
}

// The text is not parsed, so a fixture may hold malformed JSON on purpose. A name that fails the
// check is simply Missing.
KNorvaneDevFixtures::Lookup KNorvaneDevFixtures::cdnContent(const QString& name, QByteArray* content,
                                                            QString* error) const
{
    if (!isSafeCode(name))
        return Lookup::Missing;
    switch (
        readFile(QLatin1String(kCdnFolder) + name + QLatin1String(kItemSuffix), content, nullptr, error)) {
    case Read::Missing:
        return Lookup::Missing;
    case Read::Failed:
        return Lookup::Broken;
    case Read::Ok:
        break;
    }
    return Lookup::Found;
}

KNorvaneDevFixtures::Lookup KNorvaneDevFixtures::fileContent(const QString& path, QByteArray* content,
                                                             QString* error) const
{
    // A folder is not a file to serve.
    if (!isSafeFilePath(path) ||
        QFileInfo(QDir(m_folder).filePath(QLatin1String(kFilesFolder) + path)).isDir())
        return Lookup::Missing;
    // Substitution is off here, since replacing bytes could damage a picture.
    switch (readFile(QLatin1String(kFilesFolder) + path, content, nullptr, error, false)) {
    case Read::Missing:
        return Lookup::Missing;
    case Read::Failed:
        return Lookup::Broken;
    case Read::Ok:
        break;
    }
    return Lookup::Found;
}
