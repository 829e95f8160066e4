#pragma once

#include "vmolite/web/ijsfunction.h"
#include "vmolite/web/ijsonvalue.h"
#include "win/comptr.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// Reading what a page passed to a method. Pages are outside input: a key is
// read only with the type its method names, and any other type counts as absent.
class KJSPageArgs
{
public:
    // The argument's JSON object or function (one reference), or null.
    static win::ComPtr<IJSONValue> jsonObject(KJSVariant& arg);
    static win::ComPtr<IJSFunction> function(KJSVariant& arg);
    // False when the argument is no JSON object, or one nested too deep or containing itself.
    static bool readObject(KJSVariant& arg, QVariantMap* map);

    static QString string(const QVariantMap& map, const QString& key);
    static bool boolean(const QVariantMap& map, const QString& key, bool defaultValue);
    // A whole number in 0..2^31-1; false otherwise.
    static bool wholeNumber(const QVariantMap& map, const QString& key, int* value);
    static QVariantMap object(const QVariantMap& map, const QString& key);
    // An object held as a map or as a JSON object; empty for anything else.
    static QVariantMap objectValue(const QVariant& value);

    // Every value as text: scalars as they read, objects and arrays as compact JSON, null as "".
    static QMap<QString, QString> stringMap(const QVariantMap& map);
    // The channel codes of an "adCode", empty parts left out.
    static QStringList codes(const QString& adCode);
};
