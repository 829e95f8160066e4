/*
 * Takes the language from the test override, then AMBREL_LANGUAGE, then zh_CN, and shapes it for
 * the caller.
 */
#include "qlx/i18n.h"

#include "testing/platformstate.h"

#include <QRegularExpression>

namespace qlx {
namespace i18n {

QString language(int format, bool withRegion)
{
    QString lang = platform::testing::language();
    if (lang.isEmpty())
        lang = qEnvironmentVariable("AMBREL_LANGUAGE", QStringLiteral("zh_CN"));
    if (format != 1)
        lang.replace(QLatin1Char('_'), QLatin1Char('-'));
    // From "zh_CN", format 1 keeps "zh_CN", other formats give "zh-CN", and dropping the region
    // gives "zh".
    if (!withRegion) {
        const int cut = lang.indexOf(QRegularExpression(QStringLiteral("[-_]")));
        if (cut > 0)
            lang.truncate(cut);
    }
    return lang;
}

} // namespace i18n
} // namespace qlx
