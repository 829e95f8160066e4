// libFuzzer target: page and server JSON through the bridge's JSON value and
// its variant conversion. The input is read twice: as a JSON document whose
// object goes to a core object and back, and as text (UTF-8 and raw UTF-16,
// lone surrogates included) converted to every type a page's value is read as.
// Any crash, sanitizer report or broken round trip ends the run.

#include "webbridge/kjsonvalue.h"

#include "vmolite/web/ijsonvalue.h"
#include "vmolite/web/kjsapiutil.h"
#include "vmolite/web/kjsvariant.h"
#include "win/comptr.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const VARTYPE kTargets[] = {VT_BSTR, VT_BOOL, VT_I4, VT_I8, VT_R8, VT_UNKNOWN};

void require(bool condition, const char* what)
{
    if (condition)
        return;
    std::fprintf(stderr, "fuzz_bridge: broken: %s\n", what);
    std::abort();
}

QByteArray compactText(const QVariantMap& map)
{
    return QJsonDocument(QJsonObject::fromVariantMap(map)).toJson(QJsonDocument::Compact);
}

// Every conversion of `value`, each on a copy; a failed one leaves its copy as it was.
void convertEveryWay(const KJSVariant& value)
{
    for (const VARTYPE vt : kTargets) {
        KJSVariant copy(value);
        const VARTYPE before = copy.vt();
        if (FAILED(copy.changeType(vt)))
            require(copy.vt() == before, "a failed conversion left the value changed");
        KJSVariant assigned;
        assigned = copy;
        assigned.asString();
        VARIANT out;
        VariantInit(&out);
        assigned.detach(&out);
        VariantClear(&out);
    }
}

// The object to a core value and back: what comes back is what went in.
void roundTrip(const QJsonObject& object)
{
    const QVariantMap map = object.toVariantMap();
    const win::ComPtr<IJSONValue> value =
        win::ComPtr<IJSONValue>::adopt(KJSApiUtil::variantMapToV8JsonValue(map));
    require(bool(value), "no core object for a map");
    bool ok = false;
    const QVariantMap read = KJSApiUtil::v8JsonValueToQVariantMap(value.get(), &ok);
    // Compared as text built the same way on both sides: QJsonObject's own
    // comparison loses keys that hold a NUL.
    if (ok)
        require(compactText(read) == compactText(map), "the object came back changed");

    // The module's own answer object, read through its typed getters.
    win::ComPtr<IJSONValue> answer;
    require(SUCCEEDED(KJSONValue::create(answer.put())), "no answer object");
    QStringList keys;
    value->getKeys(&keys);
    for (const QString& key : keys) {
        KJSVariant item;
        if (FAILED(value->getValue(key, &item)))
            continue;
        answer->setVariantValue(key, item);
        convertEveryWay(item);
        answer->getBool(key, false);
        answer->getInt(key, 0);
        answer->getInt64(key, 0);
        answer->getDouble(key, 0);
        answer->getString(key, QString());
        win::ComPtr<IJSONValue> nested;
        answer->getObject(key, nested.put());
    }
    require(answer->count() == int(keys.size()), "the answer lost or gained keys");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (document.isObject())
        roundTrip(document.object());

    KJSVariant text;
    text.setString(QString::fromUtf8(bytes));
    convertEveryWay(text);
    // Copied: the input need not be aligned for 16-bit units.
    std::u16string units(size / sizeof(char16_t), u'\0');
    std::memcpy(&units[0], data, units.size() * sizeof(char16_t));
    KJSVariant wide;
    wide.setString(units.data(), UINT(units.size()));
    convertEveryWay(wide);
    return 0;
}
