#include "setup.h"

#include "clitexts.h"
#include "files/failuretext.h"
#include "platform/fsys.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace cli {
namespace {

bool holdsSettings(const QString& folder)
{
    return fsys::stamp(fsys::filePath(folder, QStringLiteral("velmora.ini"))).exists;
}

}  // namespace

std::optional<AppSettings> chosenSettings(const Invocation& in, Output& out)
{
    using clitexts::FolderSource;
    QString folder;
    FolderSource source = FolderSource::Given;
    if (in.folder) {
        folder = QDir::cleanPath(QDir::current().absoluteFilePath(QDir::fromNativeSeparators(*in.folder)));
        if (in.folder->isEmpty() || !QFileInfo(folder).isDir()) {
            out.message(clitexts::folderMissing(in.folder->isEmpty() ? *in.folder : folder));
            return std::nullopt;
        }
    } else if (const QString current = QDir::currentPath(); holdsSettings(current)) {
        folder = current;
        source = FolderSource::Current;
    } else if (const QString program = QCoreApplication::applicationDirPath(); holdsSettings(program)) {
        folder = program;
        source = FolderSource::Program;
    } else {
        out.message(clitexts::noSettingsAnywhere(current, program));
        return std::nullopt;
    }

    SettingsLoad load = loadAppSettings(folder);
    const QString path = fsys::nativePath(load.settings.settingsPath());
    if (in.verbose)
        out.message(clitexts::usedSettings(path, source));
    switch (load.failure) {
    case SettingsFailure::None:
        return std::move(load.settings);
    case SettingsFailure::Missing:
        out.message(clitexts::noSettings(folder));
        break;
    case SettingsFailure::Unreadable:
        out.message(clitexts::settingsUnreadable(path, files::failureReason(load.readFailure, files::Action::Read)));
        break;
    case SettingsFailure::SectionList:
        out.message(clitexts::badSectionList(path));
        break;
    }
    return std::nullopt;
}

bool characterFolderExists(const AppSettings& settings, Output& out)
{
    const QString folder = fsys::nativePath(settings.chrPath);
    if (QFileInfo(folder).isDir())
        return true;
    out.message(clitexts::characterFolderMissing(QDir::cleanPath(folder)));
    return false;
}

}  // namespace cli
