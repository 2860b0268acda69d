// A deletion run of a.chr, b.chr and c.chr that ends itself as a kill would
// while it deletes c.chr, so that the test can look at the run folder it
// leaves and at what the next start makes of it.
// Usage: run_probe <program folder> <character folder> claimed|copying|exchanged
// claimed: killed once c.chr is claimed, before it is kept.
// exchanged: a change run instead, killed right after c.chr's new file was
// exchanged with the old one.
// copying: killed halfway through the copy of c.chr (a large file on
// another file system than the program folder).
// edited: single edits instead (GLD to 7): a.chr's whole, then c.chr's,
// killed right after its new file was exchanged with the old one.
#include "runs/runfolder.h"
#include "runs/singleedit.h"
#include "platform/atomicwrite.h"
#include "platform/faults.h"
#include "platform/filestamp.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdlib>
#include <optional>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4)
        return 2;
    if (args[3] == QLatin1String("edited")) {
        for (const char* name : {"a.chr", "c.chr"}) {
            if (name[0] == 'c')
                platform::faults::setAfterExchange([](const QString&) { std::_Exit(137); });
            if (!runs::writeSingleValue(args[1], 20, {args[2], QLatin1String(name), QStringLiteral("STATS"),
                                                      QStringLiteral("GLD"), QStringLiteral("7")}).noted)
                return 1;
        }
        return 0;
    }
    if (args[3] == QLatin1String("exchanged")) {
        platform::faults::setAfterExchange([](const QString& path) {
            if (path.endsWith(QLatin1String("c.chr")))
                std::_Exit(137);
        });
        runs::RunFolder run(args[1], {QStringLiteral("Buscar y Cambiar")}, 20);
        for (const char* name : {"a.chr", "b.chr", "c.chr"}) {
            const QString path = args[2] + QLatin1Char('\\') + QLatin1String(name);
            const platform::FileStamp before = platform::stamp(path);
            const QByteArray bytes = QByteArray("new ") + name;
            const std::optional<QString> keepIn = run.keepingFolder();
            if (!keepIn || !platform::writeFileAtomic(path, bytes, &before, *keepIn) || !run.changed(QLatin1String(name), before, bytes))
                return 1;
        }
        return 0;
    }
    const bool claimed = args[3] == QLatin1String("claimed");
    if (claimed) {
        platform::faults::setAfterExchange([](const QString& path) {
            if (path.endsWith(QLatin1String("c.chr")))
                std::_Exit(137);
        });
    } else {
        // From the end of a.chr on, fewer bytes than a.chr, b.chr and their
        // lines leave of c.chr's copy.
        platform::faults::setBeforeReplace([](const QString& path) {
            if (path.endsWith(QLatin1String("a.chr")))
                platform::faults::setWriteLimit(100000, true);
        });
    }
    runs::RunFolder run(args[1], {QStringLiteral("Eliminar Sel")}, 20);
    for (const char* name : {"a.chr", "b.chr", "c.chr"})
        if (run.remove(args[2] + QLatin1Char('\\') + QLatin1String(name), QLatin1String(name)) != runs::RunFolder::Removal::Removed)
            return 1;
    return 0;
}
