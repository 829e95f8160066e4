#include "vmolite/qualifiedname.h"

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

} // namespace

QByteArray qualifiedFunctionName(const char* prettyFunction)
{
    if (!prettyFunction)
        return QByteArray();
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

} // namespace vmolite
