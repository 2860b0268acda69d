/*
 * Lists the run folders kept under the runs folder that settings name for an application folder,
 * and reads each one's record without following links. listRuns first sorts out the root: a link,
 * a missing root, or one that is not a listable folder ends the listing early. It then keeps
 * subfolders whose names runOrder accepts and that hold a run.txt, sorts them by that order, and
 * hands each to runRecord. runRecord marks each record as a link, unreadable, or read, and only a
 * read one gets its text parsed by readRecord.
 */
#include "runs/runrecords.h"

#include "runs/runfolder.h"
#include "runs/runrecordtext.h"
#include "settings/appsettings.h"

#include "platform/fsys.h"
#include "platform/readfile.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <optional>
#include <utility>

namespace runs {
namespace {

QString recordName()
{
    return QString::fromLatin1(kRecordFile);
}

bool isLink(const QFileInfo& info)
{
    // A junction counts as a link too, so neither kind of redirection is ever followed.
    return info.isSymLink() || info.isJunction();
}

RunRecord runRecord(const QString& root, const QString& name)
{
    RunRecord run;
    run.name = name;
    const QString folder = root + QLatin1Char('\\') + name;
    // The record's path is tested before any read, so a link standing in for run.txt is reported
    // and never opened.
    if (isLink(QFileInfo(platform::nativePath(platform::filePath(folder, recordName()))))) {
        run.record = RunRecord::Record::Link;
        return run;
    }
    QByteArray bytes;
    bool linked = false;
    // A failed read marks the run Unreadable and leaves its text empty.
    if (!platform::Folder(folder).readFile(recordName(), bytes, nullptr, &linked)) {
        run.record = RunRecord::Record::Unreadable;
        return run;
    }
    if (linked) {   // made a link since it was looked at
        run.record = RunRecord::Record::Link;
        return run;
    }
    run.record = RunRecord::Record::Read;
    run.text = readRecord(bytes);
    return run;
}

}  // namespace

RunList listRuns(const QString& appFolder)
{
    RunList list;
    const QString root = settings::runsFolder(appFolder);
    const QFileInfo rootInfo(platform::nativePath(root));
    if (isLink(rootInfo)) {
        list.folder = RunList::Folder::Link;
        return list;
    }
    // A root that does not exist leaves the folder state at its default, Missing, with no runs.
    if (!rootInfo.exists())
        return list;
    const QDir dir(rootInfo.filePath());
    // A root that is a file, or a folder that cannot be listed, counts as Unreadable rather than
    // Missing.
    if (!rootInfo.isDir() || !dir.isReadable()) {
        list.folder = RunList::Folder::Unreadable;
        return list;
    }
    list.folder = RunList::Folder::Listed;
    std::vector<std::pair<std::pair<QString, int>, QString>> found;
    for (const QFileInfo& entry : dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks)) {
        const std::optional<std::pair<QString, int>> order = RunFolder::runOrder(entry.fileName());
        // A run.txt that is a link, even one leading nowhere, is still named.
        const QFileInfo record(entry.filePath() + QLatin1Char('/') + recordName());
        if (order && !isLink(entry) && (record.exists() || isLink(record)))
            found.emplace_back(*order, entry.fileName());
    }
    // The pairs compare the run order first, then the folder name, so equal orders still sort in a
    // fixed way.
    std::sort(found.begin(), found.end());
    for (const auto& [order, name] : found)
        list.runs.push_back(runRecord(root, name));
    return list;
}

}  // namespace runs
