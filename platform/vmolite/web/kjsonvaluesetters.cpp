#include "vmolite/web/kjsonvaluesetters.h"

HRESULT KJSONValueSetters::setBool(const QString& key, bool value)
{
    KJSVariant v;
    v.setBool(value);
    return setVariantValue(key, v);
}

HRESULT KJSONValueSetters::setInt(const QString& key, std::int32_t value)
{
    KJSVariant v;
    v.setInt(value);
    return setVariantValue(key, v);
}

HRESULT KJSONValueSetters::setInt64(const QString& key, std::int64_t value)
{
    KJSVariant v;
    v.setInt64(value);
    return setVariantValue(key, v);
}

HRESULT KJSONValueSetters::setDouble(const QString& key, double value)
{
    KJSVariant v;
    v.setDouble(value);
    return setVariantValue(key, v);
}

HRESULT KJSONValueSetters::setString(const QString& key, const QString& value)
{
    KJSVariant v;
    v.setString(value);
    return setVariantValue(key, v);
}

HRESULT KJSONValueSetters::setValue(const QString& key, const KJSVariant& value)
{
    return setVariantValue(key, value);
}
