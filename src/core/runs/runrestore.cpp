#include "platform/atomicwrite.h"
#include "platform/filestamp.h"
#include "platform/fsys.h"
#include "platform/quietperiod.h"
#include "platform/readfile.h"
#include "runs/runrestore.h"

#include "report/charfile.h"
#include "runs/runfolder.h"
#include "settings/appsettings.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QThread>

#include <algorithm>
#include <vector>

namespace runs {

namespace {

// A file saved again at each look is being saved: it is left, as failed.
constexpr int kLooks = 5;

// A name that stays in the character folder: no separator, no NUL, not a
// folder's own names.
bool isPlainName(const QByteArray& name)
{
    return !name.contains('\0') && !name.contains('/') && report::isPlainFileName(platform::shownName(name));
}

// Until a file changed moments ago has been quiet for the quiet period.
void waitForQuiet(const platform::FileStamp& stamp)
{
    const qint64 quietMs = platform::quietPeriod();
    const qint64 sinceMs = (QDateTime::currentMSecsSinceEpoch() * 1000000 - stamp.modifiedNs) / 1000000;
    QThread::msleep(quint64(std::clamp<qint64>(quietMs - sinceMs, 1, quietMs)));
}

}  // namespace

RunRestore::RunRestore(const QString& appFolder, const QString& chrPath, const QString& run, Options options)
    : m_appFolder(appFolder), m_chrPath(chrPath), m_run(run), m_options(options)
{
}

bool RunRestore::isBack(File::Outcome outcome)
{
    return outcome == File::Outcome::Rewritten || outcome == File::Outcome::Recreated
        || outcome == File::Outcome::AlreadyBack;
}

RunRestore::Start RunRestore::open()
{
    if (!RunFolder::runOrder(m_run))
        return Start::NotARunName;
    const QString root = settings::runsFolder(m_appFolder);
    const QFileInfo rootInfo(platform::nativePath(root));
    // The folder is opened without following a link; respaldo is looked at first.
    if (rootInfo.isSymLink() || rootInfo.isJunction() || !m_folder.open(root, m_run))
        return Start::NoFolder;
    const platform::KeptFolder::Held record = m_folder.look(kRecordFile);
    if (!record.exists || !record.regular)
        return Start::RecordMissing;
    if (!record.own || !m_folder.ownAndClosed())
        return Start::RecordNotOwn;
    QByteArray text;
    platform::FileStamp read;
    if (!m_folder.read(kRecordFile, text, &read) || read != record.stamp)
        return Start::RecordUnreadable;
    m_record = readRecord(text);
    // Held for the whole restore: no run removes the folder meanwhile, and
    // a run still going is not put back under its feet.
    if (!m_options.trial && !m_folder.lock())
        return platform::lastFailure() == platform::Failure::InUse ? Start::InUse : Start::RecordUnreadable;
    // A folder emptied before it was held is no run any more.
    if (m_folder.look(kRecordFile).stamp != record.stamp)
        return Start::RecordUnreadable;
    return Start::Ready;
}

bool RunRestore::run(const Sink& sink)
{
    // What a restore replaces is always kept, and its run removes none:
    // see the head of runrestore.h.
    RunFolder keeping(m_appFolder, {kRestoreCommand, {}, {}, m_run, {}, {}, {}, {}}, 1, RunFolder::Retention::NoneGo);
    // Each file once, at its last line (a day's single edits note a file
    // at each edit); a displaced save names no file the run took.
    QList<QByteArray> names;
    QHash<QByteArray, const FileLine*> last;
    for (const FileLine& line : m_record.files) {
        const QByteArray name = keptName(m_record, line, m_folder);
        if (line.action == FileAction::Displaced)
            continue;
        if (!last.contains(name))
            names.append(name);
        last.insert(name, &line);
    }
    bool allBack = true;
    for (const QByteArray& name : std::as_const(names)) {
        File file = putBack(name, *last.value(name), keeping);
        file.trial = m_options.trial;
        allBack = allBack && isBack(file.outcome);
        sink(file);
    }
    m_keptIn = keeping.folder();
    keeping.end(allBack ? RunFolder::End::Finished : RunFolder::End::Failed);
    if (!m_options.trial)
        m_folder.unlock();
    return allBack;
}

RunRestore::File RunRestore::putBack(const QByteArray& name, const FileLine& line, RunFolder& keeping)
{
    using Action = FileAction;
    File file;
    file.name = platform::shownName(name);
    const auto outcome = [&](File::Outcome how) {
        file.outcome = how;
        return file;
    };
    if (!isPlainName(name) || name == kRecordFile)
        return outcome(File::Outcome::BadName);
    const platform::KeptFolder::Held copy = m_folder.look(name);
    if (!copy.exists)
        return outcome(m_folder.holdsUnfinished(name) ? File::Outcome::Partial : File::Outcome::NoCopy);
    if (!copy.regular)
        return outcome(File::Outcome::NoCopy);
    if (copy.stamp.size != line.size || RunFolder::timeOf(copy.stamp) != line.time)
        return outcome(File::Outcome::Partial);
    QByteArray kept;
    platform::FileStamp keptStamp;
    if (!m_folder.read(name, kept, &keptStamp) || keptStamp != copy.stamp)
        return outcome(File::Outcome::Partial);

    const QString path = platform::filePath(m_chrPath, file.name);
    for (int look = 0; look < kLooks; ++look) {
        QByteArray current;
        platform::FileStamp now;
        const bool there = platform::readFile(path, current, &now);
        if (!there && platform::lastFailure() != platform::Failure::Missing) {
            file.failure = platform::lastFailure();
            return outcome(File::Outcome::Failed);
        }
        // What the file holds now against what the run left there. Bytes
        // already back get their time too: a restore cut off after its
        // write left them without.
        if (there && current == kept) {
            if (!m_options.trial && now.modifiedNs != copy.stamp.modifiedNs)
                file.timeKept = platform::setModifiedIfHolding(path, kept, copy.stamp.modifiedNs);
            return outcome(File::Outcome::AlreadyBack);
        }
        std::optional<File::Outcome> left;
        if (line.action == Action::Unnoted)   // neither a file there nor none tells
            left = File::Outcome::CannotTell;
        else if (!there && line.action == Action::Changed)
            left = File::Outcome::ChangedSince;
        else if (there && line.action == Action::Deleted)
            left = File::Outcome::RecreatedSince;
        else if (there && !line.toldWritten)
            left = File::Outcome::CannotTell;
        else if (there && (current.size() != line.writtenSize || RunFolder::digest(current) != line.writtenDigest))
            left = File::Outcome::ChangedSince;
        if (left && !m_options.force)
            return outcome(*left);
        file.forced = left.has_value();
        if (m_options.trial)
            return outcome(there ? File::Outcome::Rewritten : File::Outcome::Recreated);

        if (!there) {
            if (m_folder.copyOut(name, copy.stamp, m_chrPath, file.ownersKept))
                return outcome(File::Outcome::Recreated);
            if (platform::lastFailure() == platform::Failure::Changed)   // made meanwhile: looked at again
                continue;
            file.failure = platform::lastFailure();
            return outcome(File::Outcome::Failed);
        }
        const std::optional<QString> keepIn = keeping.keepingFolder();
        if (!keepIn)
            return outcome(File::Outcome::NotKept);
        if (platform::writeFileAtomic(path, kept, &now, *keepIn)) {
            if (!keeping.changed(file.name, now, kept))
                return outcome(File::Outcome::NotKept);
            file.timeKept = platform::setModifiedIfHolding(path, kept, copy.stamp.modifiedNs);
            return outcome(File::Outcome::Rewritten);
        }
        switch (platform::lastFailure()) {
        case platform::Failure::Busy:
            waitForQuiet(now);
            break;
        case platform::Failure::Changed:
            break;
        default:
            file.failure = platform::lastFailure();
            return outcome(File::Outcome::Failed);
        }
    }
    file.failure = platform::Failure::Busy;
    return outcome(File::Outcome::Failed);
}

}  // namespace runs
