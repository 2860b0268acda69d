#include "runs/runfolder.h"

#include "profile/APIFunctions.h"

#include <QCryptographicHash>
#include <QRegularExpression>

#include <algorithm>
#include <utility>

namespace {

constexpr int kDefaultKeep = 20;
constexpr int kMostKept = 1000;
// More runs of one second than this is something else going on.
constexpr int kMostOfASecond = 1000;
// Oldest first: by time, then by the number of the same second.
bool older(const QString& a, const QString& b)
{
    return RunFolder::runOrder(a) < RunFolder::runOrder(b);
}

// The folders whose run.txt is whole: only they count as runs.
QStringList runFolders(const QString& root)
{
    QStringList runs = fsys::foldersHolding(root, QString::fromLatin1(runs::kRecordFile));
    runs.removeIf([](const QString& name) { return !RunFolder::runOrder(name); });
    std::sort(runs.begin(), runs.end(), older);
    return runs;
}

// A file's line: what was done to the file kept with `stamp`.
runs::FileLine keptLine(const QByteArray& name, runs::FileAction action, const fsys::FileStamp& stamp)
{
    runs::FileLine line;
    line.name = name;
    line.action = action;
    line.size = stamp.size;
    line.time = RunFolder::timeOf(stamp);
    return line;
}

// The names of the files the record has a line for, as the folder holds them.
QSet<QByteArray> listedIn(const runs::RecordText& record, const fsys::KeptFolder& folder)
{
    QSet<QByteArray> names;
    for (const runs::FileLine& file : record.files)
        names.insert(runs::keptName(record, file, folder));
    return names;
}

// A line for each file the folder keeps without one: its copy was made, and
// the run stopped before it said so.
QByteArray unlistedLines(const fsys::KeptFolder& folder, const QSet<QByteArray>& listed)
{
    QList<fsys::KeptFolder::Entry> files = folder.files();
    std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    QByteArray lines;
    for (const fsys::KeptFolder::Entry& file : files)
        if (file.name != runs::kRecordFile && !listed.contains(file.name))
            lines += runs::fileLine(keptLine(file.name, runs::FileAction::Unnoted, file.stamp));
    return lines;
}

runs::RecordResult resultOf(RunFolder::End how)
{
    return how == RunFolder::End::Finished ? runs::RecordResult::Finished
         : how == RunFolder::End::Stopped  ? runs::RecordResult::Stopped
                                           : runs::RecordResult::Failed;
}

}  // namespace

RunFolder::RunFolder(const QString& appFolder, Run run, int keep, Retention retention)
    : m_root(runs::runsFolder(appFolder)),
      m_run(std::move(run)),
      m_keep(keep),
      m_retention(retention),
      m_started(QDateTime::currentDateTimeUtc())
{
}

RunFolder::~RunFolder()
{
    if (!m_ended)
        end(End::Failed);
}

std::optional<std::pair<QString, int>> RunFolder::runOrder(const QString& name)
{
    // yyyymmdd-hhmmss with an optional -n: the names this class gives.
    static const QRegularExpression runName(QStringLiteral("^(\\d{8}-\\d{6})(?:-(\\d+))?$"));
    const QRegularExpressionMatch match = runName.match(name);
    if (!match.hasMatch())
        return std::nullopt;
    return std::make_pair(match.captured(1), match.captured(2).toInt());
}

int RunFolder::keepSetting(const QByteArray& settings)
{
    const QString text = GetVarIn(settings, QStringLiteral("VELMORA_INIT"), QStringLiteral("Respaldos")).trimmed();
    bool number = false;
    const qlonglong keep = text.toLongLong(&number);
    // Digits alone are a number, however many.
    static const QRegularExpression digits(QStringLiteral("^\\+?\\d+$"));
    if (!number)
        return digits.match(text).hasMatch() ? kMostKept : kDefaultKeep;
    if (keep < 0)
        return kDefaultKeep;
    return int(std::min<qlonglong>(keep, kMostKept));
}

bool RunFolder::open()
{
    if (m_kept.isOpen())
        return true;
    if (m_unusable || m_ended)
        return false;
    m_unusable = true;   // one try: a run whose folder failed keeps nothing
    if (!fsys::makeFolder(m_root))
        return false;
    // Never a folder already there, even of this run's name: it may be
    // another run's, live or not.
    const QString stem = m_started.toString(QStringLiteral("yyyyMMdd-hhmmss"));
    fsys::KeptFolder::Made made = fsys::KeptFolder::Made::Taken;
    for (int n = 1; made == fsys::KeptFolder::Made::Taken && n <= kMostOfASecond; ++n)
        made = m_kept.make(m_root, n == 1 ? stem : stem + QLatin1Char('-') + QString::number(n));
    if (made != fsys::KeptFolder::Made::Made)
        return false;

    const QByteArray head = runs::headLines({m_run.command, m_run.section, m_run.key, m_run.condition, m_run.newValue,
                                             m_started, m_run.also, m_run.writtenSection, m_run.writtenKey});
    // Locked before it counts as a run, so that no other run ever sees it unlocked.
    if (!m_kept.lock() || !m_kept.create(runs::kRecordFile, head)) {
        m_kept.discard();
        return false;
    }
    m_unusable = false;
    return true;
}

QString RunFolder::timeOf(const fsys::FileStamp& stamp)
{
    return runs::recordTime(QDateTime::fromMSecsSinceEpoch(stamp.modifiedNs / 1000000, Qt::UTC));
}

QString RunFolder::digest(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

bool RunFolder::note(const QByteArray& name, runs::FileAction what, const fsys::FileStamp& before, const QByteArray* written)
{
    runs::FileLine file = keptLine(name, what, before);
    if (written) {
        file.toldWritten = true;
        file.writtenSize = written->size();
        file.writtenDigest = digest(*written);
    }
    if (!m_kept.append(runs::kRecordFile, runs::fileLine(file)))
        return false;
    // Old runs make room only for one that holds a file.
    if (m_listed.isEmpty() && m_retention == Retention::OldestGo)
        pruneOldRuns();
    m_listed.insert(name);
    return true;
}

// The oldest go first, so that with this one `keep` remain. A folder that
// cannot go (in use, or holding more than files) stays, and no newer one
// goes in its place.
void RunFolder::pruneOldRuns()
{
    const QStringList runs = runFolders(m_root);
    const QString own = m_kept.path().mid(m_root.size() + 1);
    for (qsizetype i = 0, excess = runs.size() - m_keep; i < runs.size() && excess > 0; ++i) {
        if (runs[i] == own)
            continue;
        fsys::KeptFolder old;
        if (old.open(m_root, runs[i]))
            old.remove();
        --excess;
    }
}

std::optional<QString> RunFolder::keepingFolder()
{
    if (m_keep == 0)
        return QString();
    if (!open() || !m_kept.intact())
        return std::nullopt;
    return m_kept.path();
}

bool RunFolder::changed(const QString& name, const fsys::FileStamp& before, const QByteArray& written)
{
    return !m_kept.isOpen() || note(m_kept.heldName(name), runs::FileAction::Changed, before, &written);
}

RunFolder::Removal RunFolder::remove(const QString& path, const QString& name, const fsys::FileStamp* tested)
{
    fsys::KeptFolder* keepIn = nullptr;
    if (m_keep != 0) {
        // A file that is not there to delete needs no folder (once made,
        // the deletion itself refuses it).
        if (!m_kept.isOpen() && !fsys::mayRemove(path))
            return Removal::Refused;
        if (!open() || !m_kept.intact())
            return Removal::NotKept;
        keepIn = &m_kept;
    }
    const fsys::Removed removed = fsys::removeFile(path, keepIn, tested);
    // Kept and deleted: without its line the run cannot go on.
    if (removed.result == fsys::Removed::Result::Removed && keepIn
        && !note(m_kept.heldName(name), runs::FileAction::Deleted, removed.kept))
        return Removal::NotNoted;
    return removalOf(removed.result);
}

RunFolder::Removal RunFolder::removalOf(fsys::Removed::Result result)
{
    switch (result) {
    case fsys::Removed::Result::Removed:
        return Removal::Removed;
    case fsys::Removed::Result::Changed:
        return Removal::Changed;
    case fsys::Removed::Result::Busy:
        return Removal::Busy;
    case fsys::Removed::Result::Refused:
        return Removal::Refused;
    case fsys::Removed::Result::NotKept:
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
    if (!m_kept.isOpen())
        return;
    const QByteArray unlisted = unlistedLines(m_kept, m_listed);
    if (m_listed.isEmpty() && unlisted.isEmpty()) {   // kept nothing: no run to count
        m_kept.discard();
        return;
    }
    m_kept.append(runs::kRecordFile, unlisted + runs::endLines(QDateTime::currentDateTimeUtc(), resultOf(how)));
    m_kept.unlock();
}

QStringList RunFolder::markInterrupted(const QString& appFolder)
{
    QStringList marked;
    const QString root = runs::runsFolder(appFolder);
    const auto ended = [](const QByteArray& text) { return runs::readRecord(text).hasResult; };
    for (const QString& name : runFolders(root)) {
        fsys::KeptFolder folder;
        QByteArray text;
        // Only a folder of this account that no other may add to: another's
        // run is never written to, nor emptied of its half-made copies.
        if (!folder.open(root, name) || !folder.ownAndClosed() || !folder.read(runs::kRecordFile, text) || ended(text))
            continue;
        // Read again once locked: the run may have ended in between.
        if (!folder.lock() || !folder.read(runs::kRecordFile, text) || ended(text))
            continue;
        folder.removeTemporaries();
        const QByteArray lines = unlistedLines(folder, listedIn(runs::readRecord(text), folder));
        if (folder.append(runs::kRecordFile, lines + runs::resultLine(runs::RecordResult::Interrupted)))
            marked.append(folder.path());
        folder.unlock();
    }
    return marked;
}
