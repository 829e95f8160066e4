#pragma once

#include "webbridge/kjcunknownwarp.h"

#include "vmolite/web/kjsonvaluesetters.h"

#include <QMap>

#include <vector>

// The module's JSON value handed to pages as answers. Each key owns two
// consecutive entries, the key as a string and then its value; the index map
// points at the value entry.
class KJSONValue : public KJCUnknownWarp<KJSONValueSetters, IJSONValueBase>
{
public:
    // Stores a new object with one reference, the caller's, when `out` is not null.
    static HRESULT create(IJSONValue** out);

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
    ~KJSONValue() override;

    // Objects alive in the process (answers not yet released by everyone).
    static int liveCount();

    // Entries held, keys included.
    int entryCount() const { return int(m_entries.size()); }

private:
    KJSONValue();

    void store(const QString& key, KJSVariant value);
    // The stored value when it is neither missing, empty nor null.
    bool readValue(const QString& key, KJSVariant* value);

    QMap<QString, qint64> m_index;
    std::vector<KJSVariant> m_entries;
};
