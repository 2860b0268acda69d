#include "runs/runrestore.h"

#include "report/charfile.h"
#include "runs/runfolder.h"

#include <QDateTime>
#include <QFileInfo>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <vector>

namespace {

const QString kRunFile = QStringLiteral("run.txt");
// A file saved again at each look is being saved: it is left, as failed.
constexpr int kLooks = 5;

}  // namespace

// One file line of run.txt.
struct RunRestore::Line {
    enum class Action { Changed, Deleted, Unnoted };
    QString name;
    Action action = Action::Unnoted;
    qint64 size = -1;      // of the copy kept
    QString time;          // as RunFolder::timeOf gives it
    bool toldWritten = false;
    qint64 writtenSize = -1;
    QString writtenDigest;
};

namespace {

using Line = RunRestore::Line;

// The lines of files changed, deleted or kept without a line, each name once:
// other lines (a save set aside) name no file the run took.
std::vector<Line> fileLines(const QString& text)
{
    std::vector<Line> lines;
    QSet<QString> seen;
    bool inFiles = false;
    for (const QString& row : text.split(QStringLiteral("\r\n"))) {
        if (!inFiles) {
            inFiles = row.startsWith(QStringLiteral("Archivo\t"));
            continue;
        }
        const QStringList fields = row.split(QLatin1Char('\t'));
        if (fields.size() < 4 || seen.contains(fields[0]))
            continue;
        Line line;
        line.name = fields[0];
        if (fields[1] == QLatin1String("cambiado"))
            line.action = Line::Action::Changed;
        else if (fields[1] == QLatin1String("eliminado"))
            line.action = Line::Action::Deleted;
        else if (fields[1] == QLatin1String("guardado sin anotar"))
            line.action = Line::Action::Unnoted;
        else
            continue;
        bool sized = false;
        line.size = fields[2].toLongLong(&sized);
        if (!sized)
            line.size = -1;
        line.time = fields[3];
        if (line.action == Line::Action::Changed && fields.size() >= 6) {
            line.writtenSize = fields[4].toLongLong(&line.toldWritten);
            line.writtenDigest = fields[5];
            line.toldWritten = line.toldWritten && !line.writtenDigest.isEmpty();
        }
        seen.insert(line.name);
        lines.push_back(line);
    }
    return lines;
}

// Until a file changed moments ago has been quiet for the quiet period.
void waitForQuiet(const fsys::FileStamp& stamp)
{
    const qint64 quietMs = fsys::quietPeriod();
    const qint64 sinceMs = (QDateTime::currentMSecsSinceEpoch() * 1000000 - stamp.modifiedNs) / 1000000;
    QThread::msleep(quint64(std::clamp<qint64>(quietMs - sinceMs, 1, quietMs)));
}

}  // namespace

RunRestore::RunRestore(const QString& appFolder, const QString& chrPath, const QString& run, int keep, Options options)
    : m_appFolder(appFolder), m_chrPath(chrPath), m_run(run), m_keep(keep), m_options(options)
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
    const QString root = m_appFolder + QStringLiteral("\\respaldo");
    const QFileInfo rootInfo(fsys::nativePath(root));
    // The folder is opened without following a link; respaldo is looked at first.
    if (rootInfo.isSymLink() || rootInfo.isJunction() || !m_folder.open(root, m_run))
        return Start::NoFolder;
    const fsys::KeptFolder::Held record = m_folder.look(kRunFile);
    if (!record.exists || !record.regular)
        return Start::RecordMissing;
    if (!record.own || !m_folder.ownAndClosed())
        return Start::RecordNotOwn;
    QByteArray text;
    fsys::FileStamp read;
    if (!m_folder.read(kRunFile, text, &read) || read != record.stamp)
        return Start::RecordUnreadable;
    m_record = QString::fromUtf8(text);
    // Held for the whole restore: no run removes the folder meanwhile, and
    // a run still going is not put back under its feet.
    if (!m_options.trial && !m_folder.lock())
        return fsys::lastFailure() == fsys::Failure::InUse ? Start::InUse : Start::RecordUnreadable;
    return Start::Ready;
}

bool RunRestore::run(const Sink& sink)
{
    RunFolder keeping(m_appFolder, {QStringLiteral("restaurar"), {}, {}, m_run, {}}, m_keep);
    bool allBack = true;
    for (const Line& line : fileLines(m_record)) {
        File file = putBack(line, keeping);
        file.trial = m_options.trial;
        allBack = allBack && isBack(file.outcome);
        sink(file);
    }
    m_keptIn = keeping.folder();
    keeping.end(RunFolder::End::Finished);
    if (!m_options.trial)
        m_folder.unlock();
    return allBack;
}

RunRestore::File RunRestore::putBack(const Line& line, RunFolder& keeping)
{
    File file;
    file.name = line.name;
    const auto outcome = [&](File::Outcome how) {
        file.outcome = how;
        return file;
    };
    if (!report::isPlainFileName(line.name) || line.name == kRunFile)
        return outcome(File::Outcome::BadName);
    const fsys::KeptFolder::Held copy = m_folder.look(line.name);
    if (!copy.exists)
        return outcome(m_folder.holdsUnfinished(line.name) ? File::Outcome::Partial : File::Outcome::NoCopy);
    if (!copy.regular)
        return outcome(File::Outcome::NoCopy);
    if (copy.stamp.size != line.size || RunFolder::timeOf(copy.stamp) != line.time)
        return outcome(File::Outcome::Partial);
    QByteArray kept;
    fsys::FileStamp keptStamp;
    if (!m_folder.read(line.name, kept, &keptStamp) || keptStamp != copy.stamp)
        return outcome(File::Outcome::Partial);

    const QString path = fsys::filePath(m_chrPath, line.name);
    for (int look = 0; look < kLooks; ++look) {
        QByteArray current;
        fsys::FileStamp now;
        const bool there = fsys::readFile(path, current, &now);
        if (!there && fsys::lastFailure() != fsys::Failure::Missing) {
            file.failure = fsys::lastFailure();
            return outcome(File::Outcome::Failed);
        }
        // What the file holds now against what the run left there.
        if (there && current == kept)
            return outcome(File::Outcome::AlreadyBack);
        std::optional<File::Outcome> left;
        if (!there && line.action == Line::Action::Changed)
            left = File::Outcome::ChangedSince;
        else if (there && line.action == Line::Action::Deleted)
            left = File::Outcome::RecreatedSince;
        else if (there && line.action == Line::Action::Unnoted)
            left = File::Outcome::CannotTell;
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
            if (m_folder.copyOut(line.name, copy.stamp, m_chrPath, file.ownersKept))
                return outcome(File::Outcome::Recreated);
            if (fsys::lastFailure() == fsys::Failure::Changed)   // made meanwhile: looked at again
                continue;
            file.failure = fsys::lastFailure();
            return outcome(File::Outcome::Failed);
        }
        const std::optional<QString> keepIn = keeping.keepingFolder();
        if (!keepIn)
            return outcome(File::Outcome::NotKept);
        if (fsys::writeFileAtomic(path, kept, &now, *keepIn)) {
            if (!keeping.changed(line.name, now, kept))
                return outcome(File::Outcome::NotKept);
            file.timeKept = fsys::setModifiedIfHolding(path, kept, copy.stamp.modifiedNs);
            return outcome(File::Outcome::Rewritten);
        }
        switch (fsys::lastFailure()) {
        case fsys::Failure::Busy:
            waitForQuiet(now);
            break;
        case fsys::Failure::Changed:
            break;
        default:
            file.failure = fsys::lastFailure();
            return outcome(File::Outcome::Failed);
        }
    }
    file.failure = fsys::Failure::Busy;
    return outcome(File::Outcome::Failed);
}
