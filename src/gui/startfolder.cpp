#include "startfolder.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The texts of the command line's mistakes, together.
const QString kFolderOption = QStringLiteral("--carpeta");

QString folderMissing(const QString& folder)
{
    return QStringLiteral("No existe la carpeta %1.\nVelmora se abre con: velmora --carpeta CARPETA_DEL_SERVIDOR")
        .arg(QDir::toNativeSeparators(folder));
}

QString valueMissing()
{
    return QStringLiteral("Falta la carpeta después de %1.").arg(kFolderOption);
}

QString secondFolder(const QString& word)
{
    return QStringLiteral("Velmora abre una sola carpeta; sobra %1.").arg(word);
}

QString unknownOption(const QString& word)
{
    return QStringLiteral("No hay una opción %1. Velmora se abre con: velmora --carpeta CARPETA_DEL_SERVIDOR").arg(word);
}

}  // namespace

StartFolder chooseStartFolder(const QStringList& arguments, const QString& programFolder)
{
    QString given;
    bool named = false;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& word = arguments[i];
        QString folder;
        if (optionsEnded || word.size() < 2 || !word.startsWith(QLatin1Char('-'))) {
            folder = word;
        } else if (word == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        } else if (word == kFolderOption) {
            if (i + 1 == arguments.size())
                return {{}, valueMissing()};
            folder = arguments[++i];
        } else if (word.startsWith(kFolderOption + QLatin1Char('='))) {
            folder = word.sliced(kFolderOption.size() + 1);
        } else {
            return {{}, unknownOption(word)};
        }
        if (named)
            return {{}, secondFolder(folder)};
        named = true;
        given = folder;
    }
    if (!named)
        return {programFolder, {}};
    const QString folder = QDir::cleanPath(QDir::current().absoluteFilePath(QDir::fromNativeSeparators(given)));
    if (given.isEmpty() || !QFileInfo(folder).isDir())
        return {{}, folderMissing(given.isEmpty() ? given : folder)};
    return {folder, {}};
}
