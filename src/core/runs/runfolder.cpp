#include "runs/runfolder.h"

#include "profile/APIFunctions.h"

#include <QCryptographicHash>
#include <QRegularExpression>

#include <algorithm>

namespace {

constexpr int kDefaultKeep = 20;
constexpr int kMostKept = 1000;
// More runs of one second than this is something else going on.
constexpr int kMostOfASecond = 1000;
const QString kRunFile = QStringLiteral("run.txt");
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");
// A changed file's line also tells what the run wrote, for a restore to
// tell the file as the run left it from one saved since.
const QString kColumns = QStringLiteral("Archivo\tAcción\tTamaño original\tModificado\tTamaño escrito\tSHA-256 escrito");
// The head of the file lines in any run.txt, also one written before the
// columns of what was written.
const QString kColumnsStart = QStringLiteral("Archivo\t");
const QString kResult = QStringLiteral("Resultado: ");

// Oldest first: by time, then by the number of the same second.
bool older(const QString& a, const QString& b)
{
    return RunFolder::runOrder(a) < RunFolder::runOrder(b);
}

// The folders whose run.txt is whole: only they count as runs.
QStringList runFolders(const QString& root)
{
    QStringList runs = fsys::foldersHolding(root, kRunFile);
    runs.removeIf([](const QString& name) { return !RunFolder::runOrder(name); });
    std::sort(runs.begin(), runs.end(), older);
    return runs;
}

QString line(const QString& text)
{
    return text + QStringLiteral("\r\n");
}

// Times in UTC, said so: the hour the clocks go back happens twice in local time.
QString utc(const QDateTime& time)
{
    return time.toUTC().toString(kTimeFormat) + QStringLiteral(" UTC");
}

QString fileLine(const QString& name, const QString& what, const fsys::FileStamp& before,
                 const QByteArray* written = nullptr)
{
    QString text = name + QLatin1Char('\t') + what + QLatin1Char('\t') + QString::number(before.size)
        + QLatin1Char('\t') + RunFolder::timeOf(before);
    if (written)
        text += QLatin1Char('\t') + QString::number(written->size()) + QLatin1Char('\t') + RunFolder::digest(*written);
    return line(text);
}

bool hasEnded(const QString& text)
{
    return text.startsWith(kResult) || text.contains(QStringLiteral("\n") + kResult);
}

// The names of the files run.txt has a line for.
QSet<QString> listedIn(const QString& text)
{
    QSet<QString> names;
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    const auto head = std::find_if(lines.cbegin(), lines.cend(), [](const QString& l) { return l.startsWith(kColumnsStart); });
    for (qsizetype i = head == lines.cend() ? 0 : head - lines.cbegin() + 1; i > 0 && i < lines.size(); ++i)
        if (const qsizetype tab = lines[i].indexOf(QLatin1Char('\t')); tab > 0)
            names.insert(lines[i].left(tab));
    return names;
}

// A line for each file the folder keeps without one: its copy was made, and
// the run stopped before it said so.
QString unlistedLines(const fsys::KeptFolder& folder, const QSet<QString>& listed)
{
    QList<fsys::KeptFolder::Entry> files = folder.files();
    std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    QString lines;
    for (const fsys::KeptFolder::Entry& file : files)
        if (file.name != kRunFile && !listed.contains(file.name))
            lines += fileLine(file.name, QStringLiteral("guardado sin anotar"), file.stamp);
    return lines;
}

}  // namespace

RunFolder::RunFolder(const QString& appFolder, Run run, int keep)
    : m_root(appFolder + QStringLiteral("\\respaldo")),
      m_run(std::move(run)),
      m_keep(keep),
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

    QString head = line(QStringLiteral("Velmora: respaldo de una corrida")) + line(QStringLiteral("Comando: ") + m_run.command);
    if (!m_run.section.isEmpty())
        head += line(QStringLiteral("Sección: ") + m_run.section) + line(QStringLiteral("Clave: ") + m_run.key);
    if (!m_run.condition.isEmpty())
        head += line(QStringLiteral("Condición: ") + m_run.condition);
    if (!m_run.newValue.isNull())
        head += line(QStringLiteral("Valor nuevo: ") + m_run.newValue);
    head += line(QStringLiteral("Inicio: ") + utc(m_started)) + line(kColumns);
    // Locked before it counts as a run, so that no other run ever sees it unlocked.
    if (!m_kept.lock() || !m_kept.create(kRunFile, head.toUtf8())) {
        m_kept.discard();
        return false;
    }
    m_unusable = false;
    return true;
}

QString RunFolder::timeOf(const fsys::FileStamp& stamp)
{
    return utc(QDateTime::fromMSecsSinceEpoch(stamp.modifiedNs / 1000000, Qt::UTC));
}

QString RunFolder::digest(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

bool RunFolder::note(const QString& name, const QString& what, const fsys::FileStamp& before, const QByteArray* written)
{
    if (!m_kept.append(kRunFile, fileLine(name, what, before, written).toUtf8()))
        return false;
    // Old runs make room only for one that holds a file.
    if (m_listed.isEmpty())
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
    return !m_kept.isOpen() || note(name, QStringLiteral("cambiado"), before, &written);
}

RunFolder::Removal RunFolder::remove(const QString& path, const QString& name, const fsys::FileStamp* tested)
{
    fsys::KeptFolder* keepIn = nullptr;
    if (m_keep != 0) {
        // A file that is not there to delete needs no folder.
        if (!fsys::mayRemove(path))
            return Removal::Refused;
        if (!open() || !m_kept.intact())
            return Removal::NotKept;
        keepIn = &m_kept;
    }
    const fsys::Removed removed = fsys::removeFile(path, keepIn, tested);
    // Kept and deleted: without its line the run cannot go on.
    if (removed.result == fsys::Removed::Result::Removed && keepIn
        && !note(name, QStringLiteral("eliminado"), removed.kept))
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
    m_ended = true;
    if (!m_kept.isOpen())
        return;
    const QString unlisted = unlistedLines(m_kept, m_listed);
    if (m_listed.isEmpty() && unlisted.isEmpty()) {   // kept nothing: no run to count
        m_kept.discard();
        return;
    }
    const QString result = how == End::Finished ? QStringLiteral("terminada")
                         : how == End::Stopped  ? QStringLiteral("detenida")
                                                : QStringLiteral("falló");
    m_kept.append(kRunFile, (unlisted + line(QStringLiteral("Fin: ") + utc(QDateTime::currentDateTimeUtc()))
                             + line(kResult + result)).toUtf8());
    m_kept.unlock();
}

QStringList RunFolder::markInterrupted(const QString& appFolder)
{
    QStringList marked;
    const QString root = appFolder + QStringLiteral("\\respaldo");
    for (const QString& name : runFolders(root)) {
        fsys::KeptFolder folder;
        QByteArray text;
        if (!folder.open(root, name) || !folder.read(kRunFile, text) || hasEnded(QString::fromUtf8(text)))
            continue;
        // Read again once locked: the run may have ended in between.
        if (!folder.lock() || !folder.read(kRunFile, text) || hasEnded(QString::fromUtf8(text)))
            continue;
        folder.removeTemporaries();
        const QString lines = unlistedLines(folder, listedIn(QString::fromUtf8(text)));
        if (folder.append(kRunFile, (lines + line(kResult + QStringLiteral("interrumpida"))).toUtf8()))
            marked.append(folder.path());
        folder.unlock();
    }
    return marked;
}
