// ambrel-host pixmap NAME --out FILE [--skin SKIN]: write a privilege pixmap
// through the common handler, as the host would draw it with that skin.

#include "hostcommand.h"
#include "hostcontext.h"

#include "ambrel/ikcommonhander.h"

#include "vmolite/widgets/kskin.h"

#include <QCoreApplication>
#include <QPixmap>

namespace {

const QCommandLineOption kOutOption(QStringLiteral("out"), QStringLiteral("pixmap: the image file to write."),
                                    QStringLiteral("FILE"));
const QCommandLineOption kSkinOption(QStringLiteral("skin"),
                                     QStringLiteral("pixmap: the host's skin name (e.g. classic_dark)."),
                                     QStringLiteral("NAME"));

int runPixmap(HostContext& context)
{
    const QString out = context.parser.value(kOutOption);
    if (context.arguments.size() != 1 || out.isEmpty())
        return context.refuse(QStringLiteral("usage: ambrel-host pixmap NAME --out FILE [--skin NAME]"));
    // The host's own skin; the module takes it over at start-up.
    if (context.parser.isSet(kSkinOption)) {
        auto* skin = new KSkin(QCoreApplication::instance());
        skin->setSkinName(context.parser.value(kSkinOption));
    }
    Ambrel::IKCommonHander* common = context.commonHandler();
    if (!common)
        return 1;
    const QString name = context.arguments.first();
    const QPixmap pixmap = common->getPixmap(name);
    if (pixmap.isNull()) {
        context.err() << "no pixmap called " << name << Qt::endl;
        return 1;
    }
    if (!pixmap.save(out)) {
        context.err() << "cannot write " << out << Qt::endl;
        return 1;
    }
    context.out() << name << ": " << pixmap.width() << "x" << pixmap.height() << " written to " << out
                  << Qt::endl;
    return 0;
}

const HostCommand pixmapCommand("pixmap", "write the privilege pixmap NAME to --out FILE (with --skin NAME)",
                                {kOutOption, kSkinOption}, &runPixmap);

} // namespace
