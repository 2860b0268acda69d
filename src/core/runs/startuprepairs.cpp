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
    fsys::setJournalFolder(appFolder);
    WriteRepairs repairs;
    repairs.recovery = fsys::recoverInterruptedWrites(appFolder, {chrPath}, {settingsPath});
    for (const QString& folder : {chrPath, appFolder})
        for (const QString& aside : fsys::tidyLeftFiles(folder).setAside)
            repairs.recovery.leftAside.append(fsys::nativePath(fsys::filePath(folder, aside)));
    const QString settings = QFileInfo(fsys::nativePath(settingsPath)).canonicalFilePath();
    repairs.settingsRestored = std::any_of(repairs.recovery.restored.cbegin(), repairs.recovery.restored.cend(),
                                           [&](const QString& path) { return path == settings; });
    return repairs;
}

QStringList tidyAfterCutOff(const QString& appFolder)
{
    QStringList cutOff = RunFolder::markInterrupted(appFolder);
    for (QString& folder : cutOff)
        folder = fsys::nativePath(folder);
    return cutOff;
}

}  // namespace runs
