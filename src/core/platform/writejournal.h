#pragma once
// The copies that let a write into a file itself be undone after a kill,
// and what start-up does with them.
#include <QString>
#include <QStringList>

namespace platform {

// The folder for the copies writeFileAtomic makes of a file it writes in
// place; until it is set, a file's own folder.
void setJournalFolder(const QString& folder);

// What start-up did with the copies left by writes into files that were cut
// off (the program was killed, the machine stopped).
struct Recovery {
    QStringList restored;    // a cut-off write undone: the file is as it was before
    QStringList leftAside;   // saved by another program since: left as it is; the
                             // old bytes went to these files beside the copies
    QStringList ignored;     // copies not of this account, or open to others, or of
                             // a file outside the folders given: never acted on
};
// Only copies of files directly in `folders`, or of `files`, are put back,
// and only where the file is the one written and holds what a cut-off write
// leaves; a copy a running write holds is left to it.
Recovery recoverInterruptedWrites(const QString& journalFolder, const QStringList& folders, const QStringList& files);

}  // namespace platform
