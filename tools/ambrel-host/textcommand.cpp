// ambrel-host text ID...: print privilege texts through the common handler.

#include "hostcommand.h"
#include "hostcontext.h"

#include "ambrel/ikcommonhander.h"

namespace {

// Exit code 0 needs a text for every id: one empty text gives 1, though its line is still printed
// and the ids after it still run. Without ids it refuses before asking for the handler.
int runText(HostContext& context)
{
    if (context.arguments.isEmpty())
        return context.refuse(QStringLiteral("usage: ambrel-host text ID..."));
    Ambrel::IKCommonHander* common = context.commonHandler();
    if (!common)
        return 1;
    int missing = 0;
    for (const QString& id : context.arguments) {
        const QString text = common->getText(id);
        if (text.isEmpty())
            ++missing;
        context.out() << id << ": " << text << Qt::endl;
    }
    return missing ? 1 : 0;
}

const HostCommand textCommand("text", "print the privilege texts of the ids given", {}, &runText);

} // namespace
