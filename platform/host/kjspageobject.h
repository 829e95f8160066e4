#pragma once

#include "vmolite/web/kjsonvaluesetters.h"

#include <QMap>

#include <atomic>

// A JavaScript object of a page, as the core hands it to extension objects.
class KJsPageObject : public KJSONValueSetters
{
public:
    // A new object with one reference, the caller's.
    static KJsPageObject* create();

    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override;
    ULONG Release() override;

    std::int32_t count() override;
    HRESULT getItems(int max, KJSVariant* keys, KJSVariant* values) override;
    HRESULT clear() override;
    HRESULT getKeys(QStringList* keys) override;
    bool hasKey(const QString& key) override;
    HRESULT getVariant(const QString& key, VARIANT* out) override;
    HRESULT setVariant(const QString& key, const VARIANT& value) override;
    HRESULT getValue(const QString& key, KJSVariant* out) override;
    HRESULT setVariantValue(const QString& key, const KJSVariant& value) override;
    bool getBool(const QString& key, bool defaultValue) override;
    std::int32_t getInt(const QString& key, std::int32_t defaultValue) override;
    std::int64_t getInt64(const QString& key, std::int64_t defaultValue) override;
    double getDouble(const QString& key, double defaultValue) override;
    QString getString(const QString& key, const QString& defaultValue) override;
    HRESULT getObject(const QString& key, IJSONValue** out) override;

private:
    KJsPageObject();
    ~KJsPageObject() override;

    // A converted copy of the value, or an empty variant when there is none.
    KJSVariant converted(const QString& key, VARTYPE vt, bool* found);

    std::atomic<ULONG> m_refs{1};
    QMap<QString, KJSVariant> m_values;
};
