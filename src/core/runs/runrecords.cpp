#include "runs/runrecords.h"

#include "runs/runfolder.h"

#include "platform/folder.h"
#include "platform/fsys.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <optional>
#include <utility>

namespace files {
namespace {

const QString kRunFile = QStringLiteral("run.txt");

bool isLink(const QFileInfo& info)
{
    return info.isSymLink() || info.isJunction();
}

// The header lines each give one field; after the column titles, every
// line with a tab is a file's.
void readRecord(const QString& text, RunRecord& run)
{
    const std::pair<QString, QString*> heads[] = {
        {QStringLiteral("Comando: "), &run.command},     {QStringLiteral("Sección: "), &run.section},
        {QStringLiteral("Clave: "), &run.key},           {QStringLiteral("Condición: "), &run.condition},
        {QStringLiteral("Valor nuevo: "), &run.newValue}, {QStringLiteral("Inicio: "), &run.started},
        {QStringLiteral("Fin: "), &run.ended},           {QStringLiteral("Resultado: "), &run.result},
    };
    bool inFiles = false;
    for (const QStringView line : QStringView(text).split(QStringLiteral("\r\n"))) {
        if (inFiles && line.contains(u'\t')) {
            ++run.files;
            continue;
        }
        if (line.startsWith(u"Archivo\t")) {
            inFiles = true;
            continue;
        }
        for (const auto& [head, field] : heads) {
            if (line.startsWith(head)) {
                *field = line.sliced(head.size()).toString();
                if (field == &run.newValue)   // a change run's, even an empty one
                    run.hasNewValue = true;
                break;
            }
        }
    }
}

RunRecord runRecord(const QString& root, const QString& name)
{
    RunRecord run;
    run.name = name;
    const QString folder = root + QLatin1Char('\\') + name;
    if (isLink(QFileInfo(fsys::nativePath(fsys::filePath(folder, kRunFile))))) {
        run.record = RunRecord::Record::Link;
        return run;
    }
    QByteArray bytes;
    bool linked = false;
    if (!fsys::Folder(folder).readFile(kRunFile, bytes, nullptr, &linked)) {
        run.record = RunRecord::Record::Unreadable;
        return run;
    }
    if (linked) {   // made a link since it was looked at
        run.record = RunRecord::Record::Link;
        return run;
    }
    run.record = RunRecord::Record::Read;
    readRecord(QString::fromUtf8(bytes), run);   // run.txt is written in UTF-8
    return run;
}

}  // namespace

RunList listRuns(const QString& appFolder)
{
    RunList list;
    const QString root = appFolder + QStringLiteral("\\respaldo");
    const QFileInfo rootInfo(fsys::nativePath(root));
    if (isLink(rootInfo)) {
        list.folder = RunList::Folder::Link;
        return list;
    }
    if (!rootInfo.exists())
        return list;
    const QDir dir(rootInfo.filePath());
    if (!rootInfo.isDir() || !dir.isReadable()) {
        list.folder = RunList::Folder::Unreadable;
        return list;
    }
    list.folder = RunList::Folder::Listed;
    std::vector<std::pair<std::pair<QString, int>, QString>> found;
    for (const QFileInfo& entry : dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks)) {
        const std::optional<std::pair<QString, int>> order = RunFolder::runOrder(entry.fileName());
        // A run.txt that is a link, even one leading nowhere, is still named.
        const QFileInfo record(entry.filePath() + QLatin1Char('/') + kRunFile);
        if (order && !isLink(entry) && (record.exists() || isLink(record)))
            found.emplace_back(*order, entry.fileName());
    }
    std::sort(found.begin(), found.end());
    for (const auto& [order, name] : found)
        list.runs.push_back(runRecord(root, name));
    return list;
}

}  // namespace files
