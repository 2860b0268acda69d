// A deletion run of a.chr, b.chr and c.chr that ends itself as a kill would
// while it deletes c.chr, so that the test can look at the run folder it
// leaves and at what the next start makes of it.
// Usage: run_probe <program folder> <character folder> moved|copying
// moved: killed once c.chr is in the run folder, before its line.
// copying: killed halfway through the copy of c.chr (a large file on
// another file system than the program folder).
#include "runs/runfolder.h"
#include "platform/faults.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdlib>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4)
        return 2;
    const bool moved = args[3] == QLatin1String("moved");
    if (moved) {
        fsys::faults::setAfterExchange([](const QString& path) {
            if (path.endsWith(QLatin1String("c.chr")))
                std::_Exit(137);
        });
    } else {
        // From the end of a.chr on, fewer bytes than a.chr, b.chr and their
        // lines leave of c.chr's copy.
        fsys::faults::setBeforeReplace([](const QString& path) {
            if (path.endsWith(QLatin1String("a.chr")))
                fsys::faults::setWriteLimit(100000, true);
        });
    }
    RunFolder run(args[1], {QStringLiteral("Eliminar Sel")}, 20);
    for (const char* name : {"a.chr", "b.chr", "c.chr"})
        if (run.remove(args[2] + QLatin1Char('\\') + QLatin1String(name), QLatin1String(name)) != RunFolder::Removal::Removed)
            return 1;
    return 0;
}
