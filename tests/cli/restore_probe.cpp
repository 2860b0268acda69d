// A restore of a run that ends itself as a kill would right after its first
// file is rewritten, before it says so in its own run.txt and gives the file
// its time back, so that the test can look at what the next restore does.
// Usage: restore_probe <program folder> <character folder> <run>
#include "platform/faults.h"
#include "runs/runrestore.h"

#include <QCoreApplication>
#include <QStringList>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4)
        return 2;
    // The next write is the line in the restore's own run.txt.
    platform::faults::setAfterExchange([](const QString&) { platform::faults::setWriteLimit(0, true); });
    runs::RunRestore restore(args[1], args[2], args[3], {});
    if (restore.open() != runs::RunRestore::Start::Ready)
        return 1;
    restore.run([](const runs::RunRestore::File&) {});
    return 0;
}
