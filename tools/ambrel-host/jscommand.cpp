// ambrel-host js SCRIPT [--members]: plays web pages against the module's
// JavaScript extension object. SCRIPT ("-" for standard input) is
//   {"calls": [{"page": n, "method": m, "args": [...]}]}
// with page 1 by default; in args {"$fn": "name"} is a page function. One JSON
// line per call, per page-function call and (with --members) per member.

#include "hostcommand.h"
#include "hostcontext.h"

#include "host/kcoreapplication.h"
#include "host/kjscore.h"
#include "host/kjspagedriver.h"
#include "vmolite/jscoretypes.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <map>
#include <memory>

namespace {

constexpr int kMalformed = 2;
constexpr int kDefaultPage = 1;

const QCommandLineOption kMembersOption(QStringLiteral("members"),
                                        QStringLiteral("js: first print every member of the object."));

struct Call
{
    int page = kDefaultPage;
    QString method;
    QJsonArray args;
};

// JSON with ", " and ": " between items, keys in the order given.
QString render(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Array: {
        QStringList items;
        for (const QJsonValue& item : value.toArray())
            items.append(render(item));
        return QLatin1Char('[') + items.join(QLatin1String(", ")) + QLatin1Char(']');
    }
    case QJsonValue::Object: {
        QStringList items;
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            items.append(render(it.key()) + QLatin1String(": ") + render(it.value()));
        return QLatin1Char('{') + items.join(QLatin1String(", ")) + QLatin1Char('}');
    }
    default: {
        const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
        return QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2));
    }
    }
}

QString line(const QList<QPair<QString, QJsonValue>>& fields)
{
    QStringList items;
    for (const auto& field : fields)
        items.append(render(field.first) + QLatin1String(": ") + render(field.second));
    return QLatin1Char('{') + items.join(QLatin1String(", ")) + QLatin1Char('}');
}

QString hresultText(HRESULT hr)
{
    return QStringLiteral("0x%1")
        .arg(quint32(hr), 8, 16, QLatin1Char('0'))
        .toUpper()
        .replace(QLatin1String("0X"), QLatin1String("0x"));
}

QString wide(const std::u16string& text)
{
    return QString::fromUtf16(text.data(), int(text.size()));
}

bool readScript(const QString& path, QList<Call>* calls, QString* problem)
{
    QFile file;
    const bool opened = path == QLatin1String("-") ? file.open(stdin, QIODevice::ReadOnly)
                                                   : (file.setFileName(path), file.open(QIODevice::ReadOnly));
    if (!opened) {
        *problem = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return false;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError) {
        *problem = QStringLiteral("not JSON: %1 at %2").arg(error.errorString()).arg(error.offset);
        return false;
    }
    const QJsonValue list = document.object().value(QLatin1String("calls"));
    if (!document.isObject() || !list.isArray()) {
        *problem = QStringLiteral("the script needs an object with a \"calls\" array");
        return false;
    }
    const QJsonArray items = list.toArray();
    for (int i = 0; i < items.size(); ++i) {
        const QJsonObject item = items.at(i).toObject();
        const QJsonValue page = item.value(QLatin1String("page"));
        const QJsonValue method = item.value(QLatin1String("method"));
        const QJsonValue args = item.value(QLatin1String("args"));
        Call call;
        if (!items.at(i).isObject() || !method.isString()) {
            *problem = QStringLiteral("call %1 needs a \"method\" string").arg(i);
            return false;
        }
        if (!page.isUndefined()) {
            const double number = page.toDouble(-1);
            if (!page.isDouble() || number < 0 || number > 0x7FFFFFFF || number != double(int(number))) {
                *problem = QStringLiteral("call %1: \"page\" is a page number").arg(i);
                return false;
            }
            call.page = int(number);
        }
        if (!args.isUndefined() && !args.isArray()) {
            *problem = QStringLiteral("call %1: \"args\" is an array").arg(i);
            return false;
        }
        call.method = method.toString();
        call.args = args.toArray();
        calls->append(call);
    }
    return true;
}

void printMembers(HostContext& context, const JsClassInfo& info)
{
    for (const std::u16string& name : info.order) {
        const JsMemberRecord& member = info.members.at(name);
        QJsonArray params;
        for (const JsParamRecord& param : member.params)
            params.append(QJsonArray{int(param.vt), int(param.kind),
                                     param.named ? QJsonValue(wide(param.name)) : QJsonValue()});
        context.out() << line({{QStringLiteral("member"), wide(member.name)},
                               {QStringLiteral("result"), int(member.resultType)},
                               {QStringLiteral("params"), params}})
                      << Qt::endl;
    }
}

int runJs(HostContext& context)
{
    if (context.arguments.size() != 1) {
        context.err() << "usage: ambrel-host js SCRIPT [--members]" << Qt::endl;
        return kMalformed;
    }
    QList<Call> calls;
    QString problem;
    if (!readScript(context.arguments.first(), &calls, &problem)) {
        context.err() << "js: " << problem << Qt::endl;
        return kMalformed;
    }
    KCoreApplication* app = KCoreApplication::instance();
    KJsCore* core = app ? app->getJsCore() : nullptr;
    if (!core || !context.module.getExtensionJsApiObj) {
        context.err() << "js: no JavaScript core or no GetExtensionJsApiObj export" << Qt::endl;
        return 1;
    }
    const HRESULT loaded = core->loadExtension(context.module.getExtensionJsApiObj());
    if (FAILED(loaded) || !core->extensionObject()) {
        context.err() << "js: the extension object did not register: " << hresultText(loaded) << Qt::endl;
        return 1;
    }

    std::map<int, std::unique_ptr<KJsPageDriver>> pages;
    auto pageFor = [&](int number) -> KJsPageDriver& {
        std::unique_ptr<KJsPageDriver>& driver = pages[number];
        if (!driver) {
            driver = std::make_unique<KJsPageDriver>(core, number);
            driver->setFunctionSink([&context](const QString& name, const QJsonArray& args) {
                context.out() << line({{QStringLiteral("function"), name}, {QStringLiteral("args"), args}})
                              << Qt::endl;
            });
        }
        return *driver;
    };

    if (context.parser.isSet(kMembersOption)) {
        pageFor(calls.isEmpty() ? kDefaultPage : calls.first().page).bind();
        if (const JsClassInfo* info = core->classInfo())
            printMembers(context, *info);
    }
    for (int i = 0; i < calls.size(); ++i) {
        const Call& call = calls.at(i);
        const KJsPageDriver::Answer answer = pageFor(call.page).call(call.method, call.args);
        QList<QPair<QString, QJsonValue>> fields = {{QStringLiteral("call"), i},
                                                    {QStringLiteral("method"), call.method},
                                                    {QStringLiteral("hr"), hresultText(answer.hr)}};
        if (answer.hasError)
            fields.append({QStringLiteral("error"), answer.error});
        context.out() << line(fields) << Qt::endl;
    }
    // Answers a member schedules for later still reach their page.
    QCoreApplication::processEvents();
    return 0;
}

const HostCommand jsCommand("js", "play web pages' calls of the JavaScript extension object",
                            {kMembersOption}, &runJs);

} // namespace
