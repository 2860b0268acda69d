// Writes a file as the program does, where the account may not give the
// file to its owner, and ends itself as a kill would after a number of
// bytes: the test then looks at what it left.
// Usage: write_probe <journal folder> <file> <new size> <bytes before the end>
#include "platform/atomicwrite.h"
#include "platform/faults.h"
#include "platform/writejournal.h"

#include <QCoreApplication>
#include <QStringList>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5)
        return 2;
    platform::setJournalFolder(args[1]);
    platform::faults::setOwnerChangeRefused(true);
    platform::faults::setWriteLimit(args[4].toLongLong(), true);
    return platform::writeFileAtomic(args[2], QByteArray(args[3].toInt(), 'N')) ? 0 : 1;
}
