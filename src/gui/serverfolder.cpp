/*
 * Finds the folder the window serves, where a folder counts only when a velmora.ini sits directly
 * in it. serverFolderToOpen tries the program's folder, then the folder read back from a one-line
 * remembered file, then chooseServerFolder. That loop asks until the operator picks a valid folder
 * or cancels, and writes the pick to the remembered file. A function set in folderChooserHook
 * takes the folder dialog's place.
 */
#include "serverfolder.h"

#include "messagebox.h"
#include "windowtexts.h"
#include "platform/atomicwrite.h"
#include "platform/readfile.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

const QString kSettingsName = QStringLiteral("velmora.ini");

QString askForFolder(QWidget* parent, const QString& startAt)
{
    // The hook is checked before it is called, because calling an empty std::function throws
    // std::bad_function_call.
    if (folderChooserHook())
        return folderChooserHook()(startAt);
    return QFileDialog::getExistingDirectory(parent, windowtexts::chooseServerFolderTitle(), startAt);
}

bool remember(const QString& folder)
{
    const QString file = rememberedServerFolderFile();
    // On a first save the configuration subfolder may not exist yet, so it is made first. If that
    // fails, nothing is remembered.
    if (!QDir().mkpath(QFileInfo(file).path()))
        return false;
    return platform::writeFileAtomic(file, folder.toUtf8() + '\n');
}

}  // namespace

std::function<QString(const QString&)>& folderChooserHook()
{
    static std::function<QString(const QString&)> hook;
    return hook;
}

QString rememberedServerFolderFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/velmora/carpeta");
}

bool isServerFolder(const QString& folder)
{
    // An empty folder is refused first, because QDir of an empty string names the current
    // directory and could match a settings file there.
    return !folder.isEmpty() && QFileInfo(QDir(folder).filePath(kSettingsName)).isFile();
}

QString rememberedServerFolder()
{
    QByteArray bytes;
    if (!platform::readFile(rememberedServerFolderFile(), bytes))
        return {};
    // Trimming drops the newline that remember adds.
    return QString::fromUtf8(bytes).trimmed();
}

QString chooseServerFolder(QWidget* parent, const QString& startAt)
{
    for (QString from = startAt;;) {
        const QString chosen = askForFolder(parent, from);
        if (chosen.isEmpty())
            return {};
        // Made absolute and clean, so the folder that is checked, remembered and returned has one
        // form.
        const QString folder = QDir::cleanPath(QDir(chosen).absolutePath());
        if (isServerFolder(folder)) {
            // Failing to remember only warns: the folder is still returned and opened.
            if (!remember(folder))
                MsgBox(parent, windowtexts::serverFolderNotRemembered(QDir::toNativeSeparators(rememberedServerFolderFile())));
            return folder;
        }
        MsgBox(parent, windowtexts::notAServerFolder(QDir::toNativeSeparators(folder)));
        // A refused folder becomes the next starting point, so the dialog reopens where the
        // operator was.
        from = folder;
    }
}

QString serverFolderToOpen(const QString& programFolder)
{
    if (isServerFolder(programFolder))
        return programFolder;
    const QString remembered = rememberedServerFolder();
    if (isServerFolder(remembered))
        return remembered;
    // With nothing remembered, the chooser starts at the home folder.
    return chooseServerFolder(nullptr, remembered.isEmpty() ? QDir::homePath() : remembered);
}
