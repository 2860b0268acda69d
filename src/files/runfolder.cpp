/*
 * Keeps a run's files in a folder of its own under respaldo and logs the run in that folder's
 * run.txt. open makes the folder on the first keepingFolder or remove call: it first prunes the
 * oldest run folders, then writes the header. note appends one CRLF-ended, cp1252-encoded line per
 * file, and end appends the closing lines once. changed writes only when the folder already
 * exists. With keep 0 neither keepingFolder nor remove calls open, and remove deletes the file
 * directly.
 */
#include "files/runfolder.h"

#include "platform/cp1252.h"
#include "settings/APIFunctions.h"

#include <QDir>
#include <QRegularExpression>

#include <algorithm>

namespace {

constexpr int kDefaultKeep = 20;
constexpr int kMostKept = 1000;
const QString kRunFile = QStringLiteral("run.txt");
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");

// yyyymmdd-hhmmss with an optional -n: the names this class gives.
const QRegularExpression& runName()
{
    static const QRegularExpression name(QStringLiteral("^(\\d{8}-\\d{6})(?:-(\\d+))?$"));
    return name;
}

// Oldest first: by time, then by the number of the same second.
bool older(const QString& a, const QString& b)
{
    const auto ma = runName().match(a);
    const auto mb = runName().match(b);
    // The time part is fixed-width digits, so string order is time order. A name without a suffix
    // captures nothing, which toInt reads as 0, so it sorts before its -2. A -10 sorts after a -2
    // because the suffix compares as a number.
    if (ma.captured(1) != mb.captured(1))
        return ma.captured(1) < mb.captured(1);
    return ma.captured(2).toInt() < mb.captured(2).toInt();
}

QStringList runFolders(const QString& root)
{
    QStringList runs;
    const QDir dir(fsys::nativePath(root));
    // Only directories whose name matches and that hold a run.txt are listed, so other folders
    // under the root are never pruned.
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (runName().match(name).hasMatch() && QFileInfo::exists(dir.filePath(name + QLatin1Char('/') + kRunFile)))
            runs.append(name);
    std::sort(runs.begin(), runs.end(), older);
    return runs;
}

QString line(const QString& text)
{
    return text + QStringLiteral("\r\n");
}

QString when(qint64 modifiedNs)
{
    // modifiedNs is in nanoseconds; dividing by a million gives the milliseconds QDateTime takes.
    return QDateTime::fromMSecsSinceEpoch(modifiedNs / 1000000).toString(kTimeFormat);
}

}  // namespace

// m_started fixes both the folder name and the Inicio line, so the two agree even when open runs
// much later.
RunFolder::RunFolder(const QString& appFolder, Run run, int keep)
    : m_root(appFolder + QStringLiteral("\\respaldo")),
      m_run(std::move(run)),
      m_keep(keep),
      m_started(QDateTime::currentDateTime())
{
}

RunFolder::~RunFolder()
{
    // A run never ended is logged as failed.
    if (!m_ended)
        end(End::Failed);
}

int RunFolder::keepSetting(const QByteArray& settings)
{
    const QString text = GetVarIn(settings, QStringLiteral("VELMORA_INIT"), QStringLiteral("Respaldos")).trimmed();
    bool number = false;
    const qlonglong keep = text.toLongLong(&number);
    // Digits alone are a number, however many.
    static const QRegularExpression digits(QStringLiteral("^\\+?\\d+$"));
    // A digit string too long for a qlonglong fails toLongLong but still counts as a number and is
    // capped at kMostKept. Any other non-number, the empty text included, gives kDefaultKeep.
    if (!number)
        return digits.match(text).hasMatch() ? kMostKept : kDefaultKeep;
    if (keep < 0)
        return kDefaultKeep;
    // For example, 5000 gives 1000, 0 gives 0 so nothing is kept, and 7 gives 7.
    return int(std::min<qlonglong>(keep, kMostKept));
}

bool RunFolder::open()
{
    // Once made, the folder is reused for the rest of the run.
    if (!m_folder.isEmpty())
        return true;
    // A failed open is not retried, because m_unusable stays set.
    if (m_unusable || !fsys::makeFolder(m_root))
        return false;
    // The oldest go first, so that with this one `keep` remain.
    const QStringList runs = runFolders(m_root);
    // For example, keep 20 with 25 runs removes indexes 0 to 5, six folders, which leaves 19 plus
    // this one. Keep 1 removes every existing run.
    for (qsizetype i = 0; i + m_keep <= runs.size(); ++i)
        fsys::removeFolder(m_root + QLatin1Char('\\') + runs[i]);

    const QString stem = m_started.toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QString name = stem;
    // A second run in the same second gets stem-2, then stem-3, until a free name is found.
    for (int n = 2; QFileInfo::exists(fsys::nativePath(m_root + QLatin1Char('\\') + name)); ++n)
        name = stem + QLatin1Char('-') + QString::number(n);
    const QString folder = m_root + QLatin1Char('\\') + name;
    QString head = line(QStringLiteral("Velmora: respaldo de una corrida")) + line(QStringLiteral("Comando: ") + m_run.command);
    // Section and key are written together, and only when a section is given.
    if (!m_run.section.isEmpty())
        head += line(QStringLiteral("Sección: ") + m_run.section) + line(QStringLiteral("Clave: ") + m_run.key);
    if (!m_run.condition.isEmpty())
        head += line(QStringLiteral("Condición: ") + m_run.condition);
    // An empty but non-null new value still gets its line.
    if (!m_run.newValue.isNull())
        head += line(QStringLiteral("Valor nuevo: ") + m_run.newValue);
    head += line(QStringLiteral("Inicio: ") + m_started.toString(kTimeFormat));
    head += line(QStringLiteral("Archivo\tAcción\tTamaño original\tModificado"));
    // If the folder or header cannot be written, the run is marked unusable and m_folder stays
    // empty, so changed and end write nothing.
    if (!fsys::makeFolder(folder) || !fsys::appendToFile(folder + QLatin1Char('\\') + kRunFile, cp1252::encode(head))) {
        m_unusable = true;
        return false;
    }
    m_folder = folder;
    return true;
}

void RunFolder::note(const QString& name, const QString& what, const fsys::FileStamp& before)
{
    // One line per file, in the header's tab-separated columns: name, action, original size and
    // modified time.
    fsys::appendToFile(m_folder + QLatin1Char('\\') + kRunFile,
                       cp1252::encode(line(name + QLatin1Char('\t') + what + QLatin1Char('\t') + QString::number(before.size)
                                           + QLatin1Char('\t') + when(before.modifiedNs))));
}

std::optional<QString> RunFolder::keepingFolder()
{
    // An empty string, not nullopt, tells the caller that nothing is to be kept.
    if (m_keep == 0)
        return QString();
    if (!open())
        return std::nullopt;
    return m_folder;
}

void RunFolder::changed(const QString& name, const fsys::FileStamp& before)
{
    // Without a folder nothing was kept, so there is nothing to log.
    if (m_folder.isEmpty())
        return;
    note(name, QStringLiteral("cambiado"), before);
}

RunFolder::Removal RunFolder::remove(const QString& path, const QString& name)
{
    if (m_keep == 0)
        return fsys::deleteFile(path) ? Removal::Removed : Removal::Refused;
    // The stamp is taken before the move, since afterwards the path no longer holds the file.
    const fsys::FileStamp before = fsys::stamp(path);
    // If the folder cannot be made, the file is left untouched.
    if (!open())
        return Removal::NotKept;
    if (fsys::moveInto(path, m_folder)) {
        note(name, QStringLiteral("eliminado"), before);
        return Removal::Removed;
    }
    // These failures belong to the file itself, so it is refused rather than stopping the run.
    switch (fsys::lastFailure()) {
    case fsys::Failure::Missing:
    case fsys::Failure::NotAFile:
    case fsys::Failure::ReadOnly:
    case fsys::Failure::InUse:
        return Removal::Refused;
    default:
        // Any other failure gives NotKept only while the file is still in place; if it has gone,
        // it counts as refused.
        return fsys::fileExists(path) ? Removal::NotKept : Removal::Refused;
    }
}

void RunFolder::end(End how)
{
    if (m_ended)
        return;
    // This is set before the folder check, so even an end without a folder makes later ends, the
    // destructor's included, do nothing.
    m_ended = true;
    if (m_folder.isEmpty())
        return;
    const QString result = how == End::Finished ? QStringLiteral("terminada")
                         : how == End::Stopped  ? QStringLiteral("detenida")
                                                : QStringLiteral("falló");
    fsys::appendToFile(m_folder + QLatin1Char('\\') + kRunFile,
                       cp1252::encode(line(QStringLiteral("Fin: ") + QDateTime::currentDateTime().toString(kTimeFormat))
                                      + line(QStringLiteral("Resultado: ") + result)));
}
