#include "platform/filestamp.h"
#include "platform/fsys.h"
#include "runs/runfolder.h"

#include "settings/appsettings.h"

#include <QCryptographicHash>
#include <QRegularExpression>

#include <algorithm>
#include <utility>

namespace runs {

namespace {

// More runs of one second (or folders of a day's single edits) than this
// is something else going on.
constexpr int kMostOfASecond = 1000;

// A day's single edits: its folder's name after the day.
const QString kSingleEditsWord = QStringLiteral("ediciones");
// Oldest first: by time, then by the number of the same second.
bool older(const QString& a, const QString& b)
{
    return RunFolder::runOrder(a) < RunFolder::runOrder(b);
}

// The folders whose run.txt is whole: only they count as runs.
QStringList runFolders(const QString& root)
{
    QStringList runs = platform::foldersHolding(root, QString::fromLatin1(kRecordFile));
    runs.removeIf([](const QString& name) { return !RunFolder::runOrder(name); });
    std::sort(runs.begin(), runs.end(), older);
    return runs;
}

// A file's line: what was done to the file kept with `stamp`.
FileLine keptLine(const QByteArray& name, FileAction action, const platform::FileStamp& stamp)
{
    FileLine line;
    line.name = name;
    line.action = action;
    line.size = stamp.size;
    line.time = RunFolder::timeOf(stamp);
    return line;
}

// The names of the files the record has a line for, as the folder holds them.
NameSet listedIn(const RecordText& record, const platform::KeptFolder& folder)
{
    NameSet names;
    for (const FileLine& file : record.files)
        names.insert(keptName(record, file, folder));
    return names;
}

// A line for each file the folder keeps without one: its copy was made, and
// the run stopped before it said so.
QByteArray unlistedLines(const platform::KeptFolder& folder, const NameSet& listed)
{
    QList<platform::KeptFolder::Entry> files =
        folder.files([&](const QByteArray& name) { return name != kRecordFile && !listed.contains(name); });
    std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    QByteArray lines;
    for (const platform::KeptFolder::Entry& file : files)
        lines += fileLine(keptLine(file.name, FileAction::Unnoted, file.stamp));
    return lines;
}

RecordResult resultOf(RunFolder::End how)
{
    return how == RunFolder::End::Finished ? RecordResult::Finished
         : how == RunFolder::End::Stopped  ? RecordResult::Stopped
                                           : RecordResult::Failed;
}

}  // namespace

RunFolder::RunFolder(const QString& appFolder, Run run, int keep, Retention retention)
    : m_root(settings::runsFolder(appFolder)),
      m_run(std::move(run)),
      m_keep(keep),
      m_retention(retention),
      m_started(QDateTime::currentDateTimeUtc())
{
}

RunFolder::RunFolder(const QString& appFolder, SingleEdits, int keep)
    : RunFolder(appFolder, {kSingleEditsCommand, {}, {}, {}, {}}, keep)
{
    m_singleEdits = true;
}

RunFolder::~RunFolder()
{
    if (!m_ended)
        end(End::Failed);
}

std::optional<std::pair<QString, int>> RunFolder::runOrder(const QString& name)
{
    // yyyymmdd-hhmmss or yyyymmdd-ediciones, with an optional -n: the names
    // this class gives.
    static const QRegularExpression runName(QStringLiteral("^(\\d{8}-(?:\\d{6}|") + kSingleEditsWord
                                            + QStringLiteral("))(?:-(\\d+))?$"));
    const QRegularExpressionMatch match = runName.match(name);
    if (!match.hasMatch())
        return std::nullopt;
    return std::make_pair(match.captured(1), match.captured(2).toInt());
}

bool RunFolder::holdsSingleEdits(const QString& name)
{
    const std::optional<std::pair<QString, int>> order = runOrder(name);
    return order && order->first.endsWith(kSingleEditsWord);
}

bool RunFolder::open()
{
    if (m_kept.isOpen())
        return true;
    if (m_unusable || m_ended)
        return false;
    m_unusable = true;   // one try: a run whose folder failed keeps nothing
    if (!platform::makeFolder(m_root))
        return false;
    if (m_singleEdits ? !openDay() : !make(m_started.toString(QStringLiteral("yyyyMMdd-hhmmss")), 1))
        return false;
    m_unusable = false;
    return true;
}

// A new folder `stem`, or with the first free number from `firstNumber`
// on: never a folder already there, even of this run's name, as it may be
// another run's, live or not.
bool RunFolder::make(const QString& stem, int firstNumber)
{
    platform::KeptFolder::Made made = platform::KeptFolder::Made::Taken;
    int n = firstNumber;
    for (; made == platform::KeptFolder::Made::Taken && n <= kMostOfASecond; ++n)
        made = m_kept.make(m_root, n == 1 ? stem : stem + QLatin1Char('-') + QString::number(n));
    if (made != platform::KeptFolder::Made::Made)
        return false;
    m_dayNumber = n - 1;
    const QByteArray head = headLines({m_run.command, m_run.section, m_run.key, m_run.condition, m_run.newValue,
                                       m_started, m_run.also, m_run.writtenSection, m_run.writtenKey});
    // Locked before it counts as a run, so that no other run ever sees it unlocked.
    if (!m_kept.lock() || !m_kept.create(kRecordFile, head)) {
        m_kept.discard();
        return false;
    }
    return true;
}

// The name of the day's first folder of single edits, the day in UTC.
QString RunFolder::dayStem() const
{
    return m_started.toString(QStringLiteral("yyyyMMdd-")) + kSingleEditsWord;
}

// The day's last folder of single edits where this account may go on,
// else a new one after it.
bool RunFolder::openDay()
{
    const QString day = dayStem();
    const auto named = [&](int n) { return n == 1 ? day : day + QLatin1Char('-') + QString::number(n); };
    int last = 0;
    while (last < kMostOfASecond && platform::stamp(platform::filePath(m_root, named(last + 1))).exists)
        ++last;
    return (last > 0 && takeUp(named(last))) || make(day, last + 1);
}

// An earlier edit's folder, only where nothing in it can be another's: the
// folder this account's and closed to others, its run.txt this account's,
// whole and of single edits; and no one holding it.
bool RunFolder::takeUp(const QString& name)
{
    if (!m_kept.open(m_root, name) || !m_kept.ownAndClosed())
        return false;
    const platform::KeptFolder::Held record = m_kept.look(kRecordFile);
    if (!record.regular || !record.own || !m_kept.lock())
        return false;
    // One cut off is left to the next start to mark.
    QByteArray text;
    const RecordText read = m_kept.read(kRecordFile, text) ? readRecord(text) : RecordText();
    if (!read.escaped || read.command != kSingleEditsCommand || !read.hasResult) {
        m_kept.unlock();
        return false;
    }
    m_dayNumber = std::max(1, runOrder(name)->second);
    m_takenUp = true;
    for (const FileLine& line : read.files) {
        const QByteArray held = keptName(read, line, m_kept);
        m_listed.insert(held);
        m_editLines.insert(held, line);
    }
    return true;
}

// This edit's start line, in a folder taken up.
bool RunFolder::startEdit()
{
    if (!m_takenUp || m_editStarted)
        return true;
    m_editStarted = m_kept.append(kRecordFile, startLine(QDateTime::currentDateTimeUtc()));
    return m_editStarted;
}

QString RunFolder::timeOf(const platform::FileStamp& stamp)
{
    return recordTime(QDateTime::fromMSecsSinceEpoch(stamp.modifiedNs / 1000000, Qt::UTC));
}

QString RunFolder::digest(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

bool RunFolder::note(const QByteArray& name, FileAction what, const platform::FileStamp& before, const QByteArray* written)
{
    FileLine file = keptLine(name, what, before);
    if (written) {
        file.toldWritten = true;
        file.writtenSize = written->size();
        file.writtenDigest = digest(*written);
    }
    if (!m_kept.append(kRecordFile, fileLine(file)))
        return false;
    // Old runs make room only for one that holds a file.
    if (m_listed.isEmpty() && m_retention == Retention::OldestGo)
        pruneOldRuns();
    m_listed.insert(name);
    if (m_singleEdits)
        m_editLines.insert(name, file);
    return true;
}

// The oldest go first, so that with this one `keep` remain; a day's single
// edits count as one run, however many folders they took. A folder that
// cannot go (in use, or holding more than files) stays, and no newer one
// goes in its place.
void RunFolder::pruneOldRuns()
{
    const auto countedAs = [](const QString& name) {
        return holdsSingleEdits(name) ? runOrder(name)->first : name;
    };
    const QStringList runs = runFolders(m_root);
    const QString own = countedAs(m_kept.path().mid(m_root.size() + 1));
    QStringList others;   // oldest first, each once
    for (const QString& run : runs)
        if (const QString counted = countedAs(run); counted != own && (others.isEmpty() || others.last() != counted))
            others.append(counted);
    const QStringList going = others.mid(0, std::max<qsizetype>(0, others.size() + 1 - m_keep));
    for (const QString& run : runs) {
        platform::KeptFolder old;
        if (going.contains(countedAs(run)) && old.open(m_root, run))
            old.remove();
    }
}

std::optional<QString> RunFolder::keepingFolder()
{
    if (m_keep == 0)
        return QString();
    // A copy goes by the folder's path: the folder moved away, or another
    // put in its place, would part the copies from run.txt.
    if (!open() || !m_kept.intact() || !m_kept.stillAtItsPath())
        return std::nullopt;
    return m_kept.path();
}

std::optional<QString> RunFolder::keepingFolderFor(const QString& name, const QByteArray& current)
{
    if (m_keep == 0)
        return QString();
    // This folder, or where it cannot keep the file a new one of the day.
    for (int tries = 0; tries < 2; ++tries) {
        if (!open() || !m_kept.intact())
            return std::nullopt;
        const QByteArray held = m_kept.heldName(name);
        const platform::KeptFolder::Held copy = m_kept.look(held);
        m_reused.remove(held);
        if (!copy.exists && !m_kept.holdsUnfinished(held))
            return startEdit() ? std::optional(m_kept.path()) : std::nullopt;
        if (reusable(held, copy, current)) {
            m_reused.insert(held, copy.stamp);
            return startEdit() ? std::optional(QString()) : std::nullopt;
        }
        endFolder(End::Finished);
        m_takenUp = m_editStarted = false;
        if (!make(dayStem(), m_dayNumber + 1))
            return std::nullopt;
    }
    return std::nullopt;
}

// The copy an earlier edit kept is whole, and the file holds what the
// day's last edit of it wrote: nothing changed it since.
bool RunFolder::reusable(const QByteArray& held, const platform::KeptFolder::Held& copy, const QByteArray& current) const
{
    const auto last = m_editLines.constFind(held);
    return last != m_editLines.cend() && last->action == FileAction::Changed && last->toldWritten
        && copy.regular && copy.stamp.size == last->size && timeOf(copy.stamp) == last->time
        && current.size() == last->writtenSize && digest(current) == last->writtenDigest;
}

bool RunFolder::changed(const QString& name, const platform::FileStamp& before, const QByteArray& written)
{
    if (!m_kept.isOpen())
        return true;
    const QByteArray held = m_kept.heldName(name);
    return note(held, FileAction::Changed, m_reused.value(held, before), &written);
}

RunFolder::Removal RunFolder::remove(const QString& path, const QString& name, const platform::FileStamp* tested)
{
    return removeBy([&](platform::KeptFolder* keepIn) { return platform::removeFile(path, keepIn, tested); }, path, name);
}

RunFolder::Removal RunFolder::remove(const platform::Folder& folder, const QString& name, const platform::FileStamp* tested)
{
    return removeBy([&](platform::KeptFolder* keepIn) { return platform::removeFile(folder, name, keepIn, tested); },
                    folder.path(name), name);
}

template <typename Removing>
RunFolder::Removal RunFolder::removeBy(const Removing& removing, const QString& path, const QString& name)
{
    platform::KeptFolder* keepIn = nullptr;
    if (m_keep != 0) {
        // A file that is not there to delete needs no folder (once made,
        // the deletion itself refuses it).
        if (!m_kept.isOpen() && !platform::mayRemove(path))
            return Removal::Refused;
        // Kept through the folder held, told by its path: one moved away
        // meanwhile would be a run told in one place and kept in another.
        if (!open() || !m_kept.intact() || !m_kept.stillAtItsPath())
            return Removal::NotKept;
        keepIn = &m_kept;
    }
    const platform::Removed removed = removing(keepIn);
    // Kept and deleted: without its line the run cannot go on.
    if (removed.result == platform::Removed::Result::Removed && keepIn
        && !note(m_kept.heldName(name), FileAction::Deleted, removed.kept))
        return Removal::NotNoted;
    return removalOf(removed.result);
}

RunFolder::Removal RunFolder::removalOf(platform::Removed::Result result)
{
    switch (result) {
    case platform::Removed::Result::Removed:
        return Removal::Removed;
    case platform::Removed::Result::Changed:
        return Removal::Changed;
    case platform::Removed::Result::Busy:
        return Removal::Busy;
    case platform::Removed::Result::Refused:
        return Removal::Refused;
    case platform::Removed::Result::NotKept:
        break;
    }
    return Removal::NotKept;
}

void RunFolder::end(End how)
{
    if (m_ended)
        return;
    if (const std::function<void()> before = std::exchange(m_beforeEnd, {}))
        before();
    m_ended = true;
    endFolder(how);
}

void RunFolder::endFolder(End how)
{
    if (!m_kept.isOpen())
        return;
    if (m_takenUp && !m_editStarted) {   // an earlier edit's, left as it was
        m_kept.unlock();
    } else if (const QByteArray unlisted = unlistedLines(m_kept, m_listed);
               !m_takenUp && m_listed.isEmpty() && unlisted.isEmpty()) {   // kept nothing: no run to count
        m_kept.discard();
    } else {
        m_kept.append(kRecordFile, unlisted + endLines(QDateTime::currentDateTimeUtc(), resultOf(how)));
        m_kept.unlock();
    }
    m_listed = {};
    m_editLines.clear();
}

QStringList RunFolder::markInterrupted(const QString& appFolder)
{
    QStringList marked;
    const QString root = settings::runsFolder(appFolder);
    const auto ended = [](const QByteArray& text) { return readRecord(text).hasResult; };
    for (const QString& name : runFolders(root)) {
        platform::KeptFolder folder;
        QByteArray text;
        // Only a folder of this account that no other may add to: another's
        // run is never written to, nor emptied of its half-made copies.
        if (!folder.open(root, name) || !folder.ownAndClosed() || !folder.read(kRecordFile, text) || ended(text))
            continue;
        // Read again once locked: the run may have ended in between.
        if (!folder.lock() || !folder.read(kRecordFile, text) || ended(text))
            continue;
        folder.removeTemporaries();
        const QByteArray lines = unlistedLines(folder, listedIn(readRecord(text), folder));
        if (folder.append(kRecordFile, lines + resultLine(RecordResult::Interrupted)))
            marked.append(folder.path());
        folder.unlock();
    }
    return marked;
}

}  // namespace runs
