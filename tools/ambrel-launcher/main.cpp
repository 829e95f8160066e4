// ambrel-launcher: the suite's launcher as the module's hosts meet it. It opens
// nothing; it appends what it was asked to open, as one JSON line, to
// "<home>/launcher/opened.jsonl" (home: $AMBREL_HOME, else ~/.ambrel).
//
//   ambrel-launcher /kestrune plugin://pageBrowser?<Base64 of the URL> /:showtofront
//   ambrel-launcher /kestrune /showtofront plugin://pageBrowser?<Base64 of the URL>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QUrl>

namespace {

const char kPluginScheme[] = "plugin://";
const char kFrontSwitch[] = "/:showtofront";
// The compact form the operation dialogs' buttons use.
const char kCompactFrontSwitch[] = "/showtofront";
const char kLogFolder[] = "launcher";
const char kLogFile[] = "opened.jsonl";

QString homeFolder()
{
    const QString fromEnv = qEnvironmentVariable("AMBREL_HOME");
    return fromEnv.isEmpty() ? QDir::homePath() + QStringLiteral("/.ambrel") : QDir::cleanPath(fromEnv);
}

// "plugin://<name>?<payload>": the plug-in's name and, for the page browser,
// the address it is to show.
void describePlugin(const QString& argument, QJsonObject& entry)
{
    const QString rest = argument.mid(int(qstrlen(kPluginScheme)));
    const int query = rest.indexOf(QLatin1Char('?'));
    const QString plugin = query < 0 ? rest : rest.left(query);
    entry.insert(QStringLiteral("plugin"), plugin);
    if (query < 0)
        return;
    const QByteArray payload = rest.mid(query + 1).toLatin1();
    const auto decoded = QByteArray::fromBase64Encoding(payload, QByteArray::AbortOnBase64DecodingErrors);
    if (decoded)
        entry.insert(QStringLiteral("url"), QString::fromUtf8(*decoded));
    else
        entry.insert(QStringLiteral("error"), QStringLiteral("payload is not Base64"));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);

    QJsonObject entry;
    entry.insert(QStringLiteral("arguments"), QJsonArray::fromStringList(arguments));
    entry.insert(QStringLiteral("showToFront"), arguments.contains(QLatin1String(kFrontSwitch)) ||
                                                    arguments.contains(QLatin1String(kCompactFrontSwitch)));
    for (const QString& argument : arguments) {
        if (argument.startsWith(QLatin1String(kPluginScheme)))
            describePlugin(argument, entry);
    }

    const QDir folder(QDir(homeFolder()).filePath(QLatin1String(kLogFolder)));
    if (!QDir().mkpath(folder.path()))
        return 1;
    // Several launches may write at once.
    QLockFile lock(folder.filePath(QStringLiteral("opened.lock")));
    if (!lock.lock())
        return 1;
    QFile log(folder.filePath(QLatin1String(kLogFile)));
    if (!log.open(QIODevice::WriteOnly | QIODevice::Append))
        return 1;
    log.write(QJsonDocument(entry).toJson(QJsonDocument::Compact) + '\n');
    return 0;
}
