/*
 * Reads the command line for at most one folder, given as --carpeta DIR, --carpeta=DIR or a bare
 * word. It returns that folder absolute and clean with named set, or the program's folder when
 * none is given, or an error text.
 */
#include "startfolder.h"

#include "windowtexts.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString kFolderOption = QStringLiteral("--carpeta");

}  // namespace

StartFolder chooseStartFolder(const QStringList& arguments, const QString& programFolder)
{
    QString given;
    bool named = false;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& word = arguments[i];
        QString folder;
        // A lone "-", any word after "--" (even a second "--"), and any word not starting with "-"
        // are taken as the folder itself.
        if (optionsEnded || word.size() < 2 || !word.startsWith(QLatin1Char('-'))) {
            folder = word;
        } else if (word == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        } else if (word == kFolderOption) {
            if (i + 1 == arguments.size())
                return {{}, windowtexts::startFolderValueMissing(kFolderOption)};
            folder = arguments[++i];
        } else if (word.startsWith(kFolderOption + QLatin1Char('='))) {
            folder = word.sliced(kFolderOption.size() + 1);
        } else {
            return {{}, windowtexts::startFolderUnknownOption(word)};
        }
        // A second folder is refused: for the arguments a b, the error names b.
        if (named)
            return {{}, windowtexts::startFolderSecondFolder(folder)};
        named = true;
        given = folder;
    }
    if (!named)
        return {programFolder, {}};
    const QString folder = QDir::cleanPath(QDir::current().absoluteFilePath(QDir::fromNativeSeparators(given)));
    // An empty value, as from "--carpeta=", is refused with the empty value. Otherwise the error
    // names the path as it was resolved against the current directory.
    if (given.isEmpty() || !QFileInfo(folder).isDir())
        return {{}, windowtexts::startFolderMissing(given.isEmpty() ? given : folder)};
    return {folder, {}, true};
}
