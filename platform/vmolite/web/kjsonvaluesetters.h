#pragma once

#include "vmolite/web/ijsonvalue.h"

// The typed setters of a JSON value, all storing through setVariantValue: a
// page's objects and the module's answers hold the same variants either way.
class KJSONValueSetters : public IJSONValue
{
public:
    HRESULT setBool(const QString& key, bool value) override;
    HRESULT setInt(const QString& key, std::int32_t value) override;
    HRESULT setInt64(const QString& key, std::int64_t value) override;
    HRESULT setDouble(const QString& key, double value) override;
    HRESULT setString(const QString& key, const QString& value) override;
    HRESULT setValue(const QString& key, const KJSVariant& value) override;
};
