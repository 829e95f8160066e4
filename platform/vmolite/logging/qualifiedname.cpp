#include "vmolite/logging/qualifiedname.h"

#include <QHash>
#include <QPair>

#include <cstring>

namespace vmolite {

namespace {

// Index of the '(' that opens the outermost function's parameter list.
int parameterListStart(const QByteArray& text)
{
    int depth = 0;
    for (int i = 0; i < text.size(); ++i) {
        const char c = text.at(i);
        if (c == '<') {
            ++depth;
        } else if (c == '>') {
            if (depth > 0)
                --depth;
        } else if (c == '(' && depth == 0) {
            if (text.mid(0, i).endsWith("operator") && i + 1 < text.size() && text.at(i + 1) == ')')
                ++i; // "operator()" names the function; its list follows
            else
                return i;
        }
    }
    return -1;
}

QByteArray parsedName(const char* prettyFunction);

// Names already worked out, by the address of the text they came from; the
// text is compared too, in case a caller's buffer is used again.
struct NameCache
{
    static constexpr int kMaxEntries = 4096;
    QHash<const char*, QPair<QByteArray, QByteArray>> names;
};

} // namespace

QByteArray qualifiedFunctionName(const char* prettyFunction)
{
    if (!prettyFunction)
        return QByteArray();
    // Every log line asks for its function's name: work it out once per site.
    thread_local NameCache cache;
    const auto found = cache.names.constFind(prettyFunction);
    if (found != cache.names.constEnd() && qstrcmp(found->first.constData(), prettyFunction) == 0)
        return found->second;
    if (cache.names.size() >= NameCache::kMaxEntries)
        cache.names.clear();
    const QByteArray name = parsedName(prettyFunction);
    cache.names.insert(prettyFunction, qMakePair(QByteArray(prettyFunction), name));
    return name;
}

namespace {

QByteArray parsedName(const char* prettyFunction)
{
    QByteArray text(prettyFunction);
    const int withClause = text.indexOf(" [with ");
    if (withClause >= 0)
        text.truncate(withClause);

    const int open = parameterListStart(text);
    QByteArray head = open < 0 ? text : text.left(open);

    // The name starts after the last blank outside template arguments.
    int depth = 0;
    int start = 0;
    for (int i = head.size() - 1; i >= 0; --i) {
        const char c = head.at(i);
        if (c == '>')
            ++depth;
        else if (c == '<')
            --depth;
        else if ((c == ' ' || c == '*' || c == '&') && depth == 0) {
            start = i + 1;
            break;
        }
    }
    QByteArray name = head.mid(start);
    name.replace("{anonymous}::", "");
    name.replace("(anonymous namespace)::", "");
    return name;
}

} // namespace

} // namespace vmolite
