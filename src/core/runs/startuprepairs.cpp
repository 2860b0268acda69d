/*
 * Start-up repairs: recovers interrupted writes for the character folder and the settings file,
 * adds the side files tidied in both folders to what recovery set aside, tells whether the
 * settings file was restored, and separately marks cut-off runs.
 */
#include "platform/fsys.h"
#include "platform/leftfiles.h"
#include "platform/writejournal.h"
#include "runs/startuprepairs.h"

#include "runs/runfolder.h"

#include <QFileInfo>

#include <algorithm>

namespace runs {

WriteRepairs recoverWrites(const QString& appFolder, const QString& chrPath, const QString& settingsPath)
{
    // Set before recoverInterruptedWrites is called.
    platform::setJournalFolder(appFolder);
    WriteRepairs repairs;
    repairs.recovery = platform::recoverInterruptedWrites(appFolder, {chrPath}, {settingsPath});
    // The character folder first, then the app folder; each entry is a native full path.
    for (const QString& folder : {chrPath, appFolder})
        for (const QString& aside : platform::tidyLeftFiles(folder).setAside)
            repairs.recovery.leftAside.append(platform::nativePath(platform::filePath(folder, aside)));
    // Compared by exact text with each restored path; a missing file gives an empty canonical
    // path.
    const QString settings = QFileInfo(platform::nativePath(settingsPath)).canonicalFilePath();
    repairs.settingsRestored = std::any_of(repairs.recovery.restored.cbegin(), repairs.recovery.restored.cend(),
                                           [&](const QString& path) { return path == settings; });
    return repairs;
}

QStringList tidyAfterCutOff(const QString& appFolder)
{
    // Folder paths are turned to native form for showing to the operator.
    QStringList cutOff = RunFolder::markInterrupted(appFolder);
    for (QString& folder : cutOff)
        folder = platform::nativePath(folder);
    return cutOff;
}

}  // namespace runs
