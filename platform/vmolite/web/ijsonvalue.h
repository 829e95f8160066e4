#pragma once

#include "vmolite/web/ijsonvaluebase.h"
#include "vmolite/web/kjsvariant.h"

#include <QString>
#include <QStringList>

// {CEC9D52C-F3B3-4B32-9506-C15244F0BBF7}
constexpr IID IID_IJSONValue = {0xCEC9D52C, 0xF3B3, 0x4B32, {0x95, 0x06, 0xC1, 0x52, 0x44, 0xF0, 0xBB, 0xF7}};

// A JSON object of named values as the JavaScript core reads and writes it.
struct IJSONValue : IJSONValueBase
{
    static const IID& interfaceId() { return IID_IJSONValue; }

    virtual std::int32_t count() = 0;
    // The first `max` keys in key order with their values; the arrays hold `max` items.
    virtual HRESULT getItems(int max, KJSVariant* keys, KJSVariant* values) = 0;
    virtual HRESULT clear() = 0;
    virtual HRESULT getKeys(QStringList* keys) = 0; // appends
    virtual bool hasKey(const QString& key) = 0;
    // `out` must be initialised: it is cleared, then owned by the caller.
    virtual HRESULT getVariant(const QString& key, VARIANT* out) = 0;
    virtual HRESULT setVariant(const QString& key, const VARIANT& value) = 0;
    virtual HRESULT getValue(const QString& key, KJSVariant* out) = 0;
    virtual HRESULT setVariantValue(const QString& key, const KJSVariant& value) = 0;
    virtual HRESULT setBool(const QString& key, bool value) = 0;
    virtual HRESULT setInt(const QString& key, std::int32_t value) = 0;
    virtual HRESULT setInt64(const QString& key, std::int64_t value) = 0;
    virtual HRESULT setDouble(const QString& key, double value) = 0;
    virtual HRESULT setString(const QString& key, const QString& value) = 0;
    virtual HRESULT setValue(const QString& key, const KJSVariant& value) = 0;
    virtual bool getBool(const QString& key, bool defaultValue) = 0;
    virtual std::int32_t getInt(const QString& key, std::int32_t defaultValue) = 0;
    virtual std::int64_t getInt64(const QString& key, std::int64_t defaultValue) = 0;
    virtual double getDouble(const QString& key, double defaultValue) = 0;
    virtual QString getString(const QString& key, const QString& defaultValue) = 0;
    // `out` holds one reference for the caller; null on failure.
    virtual HRESULT getObject(const QString& key, IJSONValue** out) = 0;
    virtual ~IJSONValue() = default;
};
