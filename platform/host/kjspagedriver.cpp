#include "host/kjspagedriver.h"

#include "host/jsbinding.h"
#include "host/kjscore.h"
#include "host/kjspagefunction.h"
#include "host/kjspageobject.h"
#include "vmolite/web/ijsextentionobject.h"
#include "win/comptr.h"

#include <QJsonObject>

#include <algorithm>
#include <string>
#include <vector>

namespace {

const QString kFunctionKey = QStringLiteral("$fn");
const QString kNotOnThisPage = QStringLiteral("not a member of this page");
// Objects nest no deeper than this when read back (a cycle ends here).
constexpr int kMaxDepth = 32;

std::u16string wide(const QString& text)
{
    // QString already holds UTF-16, so its units are copied without conversion.
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size()));
}

// Declared ahead because readObject and readValueAt call each other.
QJsonValue readValueAt(const VARIANT& value, int depth);

QJsonValue readObject(IJSONValue* object, int depth)
{
    QStringList keys;
    object->getKeys(&keys);
    QJsonObject result;
    for (const QString& key : keys) {
        KJSVariant item;
        object->getValue(key, &item);
        result.insert(key, readValueAt(item.variant(), depth + 1));
    }
    return result;
}

QJsonValue readValueAt(const VARIANT& value, int depth)
{
    if (depth > kMaxDepth)
        return QJsonValue();
    switch (value.vt) {
    case VT_BOOL:
        // As the host's core reads it: only VARIANT_TRUE is true.
        return value.boolVal == VARIANT_TRUE;
    case VT_I4:
        return qint64(value.lVal);
    case VT_I8:
        return qint64(value.llVal);
    case VT_R8:
        return value.dblVal;
    case VT_BSTR:
    case VT_LPSTR:
    case VT_LPWSTR:
    case 0x800D: {
        KJSVariant text;
        text = value;
        return value.vt == 0x800D ? QString::fromUtf16(value.bstrVal, int(SysStringLen(value.bstrVal)))
                                  : text.text();
    }
    case VT_BYREF | VT_VARIANT:
        return value.pvarVal ? readValueAt(*value.pvarVal, depth + 1) : QJsonValue();
    case VT_SAFEARRAY: {
        QJsonArray items;
        LONG upper = -1;
        if (value.parray && SUCCEEDED(SafeArrayGetUBound(value.parray, 1, &upper))) {
            for (LONG i = 0; i <= upper; ++i) {
                VARIANT item;
                VariantInit(&item);
                if (SUCCEEDED(SafeArrayGetElement(value.parray, &i, &item)))
                    items.append(readValueAt(item, depth + 1));
                VariantClear(&item);
            }
        }
        return items;
    }
    case VT_UNKNOWN:
    case VT_DISPATCH: {
        if (!value.punkVal)
            return QJsonValue();
        win::ComPtr<IUnknown> unknown = win::ComPtr<IUnknown>::share(value.punkVal);
        if (win::ComPtr<IJSONValue> object = unknown.query<IJSONValue>(IID_IJSONValue))
            return readObject(object.get(), depth);
        if (unknown.query<IJSFunction>(IID_IJSFunction))
            return QJsonObject{{kFunctionKey, QJsonValue()}};
        return QJsonValue();
    }
    default:
        return QJsonValue();
    }
}

} // namespace

class KJsPageDriver::Private
{
public:
    KJsCore* core = nullptr;
    JsCallerContext context = kNoParticularCaller;
    JsBinding binding;
    bool initialised = false;
    HRESULT initResult = S_OK;
    // Shared with the page's functions, which may outlive the driver in a listener list.
    std::shared_ptr<FunctionSink> sink = std::make_shared<FunctionSink>();
};

KJsPageDriver::KJsPageDriver(KJsCore* core, int page)
    : d(std::make_unique<Private>())
{
    d->core = core;
    d->context = {page, 0, page};
}

KJsPageDriver::~KJsPageDriver() = default;

void KJsPageDriver::setFunctionSink(FunctionSink sink)
{
    *d->sink = std::move(sink);
}

HRESULT KJsPageDriver::bind()
{
    // The first answer from the object is final, even a failure. A missing object is not
    // remembered, so bind() can be tried again once one is registered.
    if (d->initialised)
        return d->initResult;
    IJSExtentionObject* object = d->core ? d->core->extensionObject() : nullptr;
    if (!object)
        return E_FAIL;
    d->initialised = true;
    d->initResult = object->initialize(&d->context, &d->binding);
    return d->initResult;
}

bool KJsPageDriver::isBound() const
{
    return d->binding.bound;
}

const JsCallerContext& KJsPageDriver::context() const
{
    return d->context;
}

QStringList KJsPageDriver::boundMembers() const
{
    QStringList names;
    for (const std::u16string& name : d->binding.members)
        names.append(QString::fromUtf16(name.data(), int(name.size())));
    return names;
}

const JsClassInfo* KJsPageDriver::boundSource() const
{
    return d->binding.source;
}

KJsPageDriver::Answer KJsPageDriver::call(const QString& method, const QJsonArray& args)
{
    Answer answer;
    // The HRESULT is not looked at: if initialize bound no members, the names the class knows are
    // refused below.
    bind();
    IJSExtentionObject* object = d->core ? d->core->extensionObject() : nullptr;
    if (!object) {
        answer.hr = E_FAIL;
        answer.reached = false;
        return answer;
    }
    // A member the page's binding left out is not visible to the page at all;
    // names the class does not know still reach the object.
    const std::u16string name = wide(method);
    const JsClassInfo* info = d->core->classInfo();
    const auto& bound = d->binding.members;
    // If the class knows a and b and the page bound only a, then b is refused here, while an
    // unknown c goes on to invokeMethod. The names come from the table the core built last.
    if (info && info->members.count(name) && std::find(bound.begin(), bound.end(), name) == bound.end()) {
        answer.hr = E_FAIL;
        answer.hasError = true;
        answer.error = kNotOnThisPage;
        answer.reached = false;
        return answer;
    }

    std::vector<KJSVariant> items;
    items.reserve(std::size_t(args.size()));
    for (const QJsonValue& arg : args)
        items.push_back(pageValue(arg));
    // Points into `items`, which therefore must not grow before the call is over. No arguments
    // means a count of 0 and a null pointer.
    JsArgs callArgs{items.size(), items.empty() ? nullptr : items.data()};
    VARIANT result;
    VariantInit(&result);
    KJSVariant error;
    answer.hr = object->invokeMethod(&d->context, name.c_str(), &callArgs, &result, nullptr, &error);
    // Has to come before the VariantClear, which frees what the result points to.
    answer.result = readValue(result);
    if (FAILED(VariantClear(&result)))
        VariantInit(&result); // the core's own kinds are not the page's to free
    // Judged by the error value alone, so a call can return a success code and still report an
    // error.
    if (error.vt() != VT_EMPTY) {
        answer.hasError = true;
        answer.error = error.text();
    }
    return answer;
}

KJSVariant KJsPageDriver::pageValue(const QJsonValue& description)
{
    KJSVariant value;
    switch (description.type()) {
    case QJsonValue::Null:
        value.setNull();
        break;
    case QJsonValue::Bool:
        value.setBool(description.toBool());
        break;
    case QJsonValue::Double: {
        const double number = description.toDouble();
        if (number == double(std::int32_t(number)) && number >= -2147483648.0 && number <= 2147483647.0)
            value.setInt(std::int32_t(number));
        else
            value.setDouble(number);
        break;
    }
    case QJsonValue::String:
        value.setString(description.toString());
        break;
    case QJsonValue::Array: {
        const QJsonArray items = description.toArray();
        std::vector<KJSVariant> values;
        values.reserve(std::size_t(items.size()));
        for (const QJsonValue& item : items)
            values.push_back(pageValue(item));
        value.setArray(values);
        break;
    }
    case QJsonValue::Object: {
        const QJsonObject object = description.toObject();
        if (object.size() == 1 && object.value(kFunctionKey).isString()) {
            const std::weak_ptr<FunctionSink> sink = d->sink;
            auto deliver = [sink](const QString& name, const KJSVariantList& args) {
                const std::shared_ptr<FunctionSink> target = sink.lock();
                if (!target || !*target)
                    return;
                QJsonArray described;
                for (const KJSVariant& arg : args)
                    described.append(readValue(arg.variant()));
                (*target)(name, described);
            };
            win::ComPtr<KJsPageFunction> function = win::ComPtr<KJsPageFunction>::adopt(
                KJsPageFunction::create(object.value(kFunctionKey).toString(), deliver));
            value.setDispatch(function.get());
            break;
        }
        win::ComPtr<KJsPageObject> pageObject = win::ComPtr<KJsPageObject>::adopt(KJsPageObject::create());
        if (!pageObject)
            break;
        for (auto it = object.begin(); it != object.end(); ++it)
            pageObject->setVariantValue(it.key(), pageValue(it.value()));
        value.setDispatch(pageObject.get());
        break;
    }
    case QJsonValue::Undefined:
        break;
    }
    return value;
}

QJsonValue KJsPageDriver::readValue(const VARIANT& value)
{
    return readValueAt(value, 0);
}
