/*
 * Imitates a game server saving character files, and checks afterwards what the folder holds. run
 * parses the arguments, turns a --match pattern into file names, and has a Saver log every file's
 * base, print "ready" and start its writer threads; each writer saves its share of the files round
 * after round, logging one line as a save begins and one as it completes. readLog replays that log
 * and insists that each save's hash equals saveContent rebuilt from the base. check then compares
 * each file with its last save, with or without the ValueEdit, and sorts it into lost or torn.
 */
#include "serversaver.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

namespace serversaver {

namespace {

// saveContent puts this key first in [STATS] and toldNumber reads it back; check relies on the two
// agreeing.
const QByteArray kMarker = "SAVE=";

QByteArray hashOf(const QByteArray& content)
{
    // Hex digits keep the hash free of spaces, so it fits as one field of a space-separated log
    // line.
    return QCryptographicHash::hash(content, QCryptographicHash::Sha1).toHex();
}

// Where the header line of the first section `name` starts, or -1.
qsizetype sectionHeader(const QByteArray& content, QByteArrayView name)
{
    // Goes line by line; a header matches when its trimmed line is bracketed and the name inside
    // equals `name` without regard to ASCII case, so "[Stats]" matches "STATS". The result is
    // where the untrimmed line starts.
    for (qsizetype at = 0; at < content.size();) {
        qsizetype end = content.indexOf('\n', at);
        if (end < 0)
            end = content.size();
        const QByteArrayView line = QByteArrayView(content).sliced(at, end - at).trimmed();
        if (line.startsWith('[') && line.endsWith(']') && line.sliced(1, line.size() - 2).compare(name, Qt::CaseInsensitive) == 0)
            return at;
        // On a last line without a line end this passes content.size(), which ends the loop.
        at = end + 1;
    }
    return -1;
}

// Past the end of the line that starts at `at`.
qsizetype nextLine(const QByteArray& content, qsizetype at)
{
    const qsizetype end = content.indexOf('\n', at);
    // A last line without a line end ends at content.size(), so callers stepping line by line stop
    // at the end.
    return end < 0 ? content.size() : end + 1;
}

// The number a save put first in [STATS]; 0 where there is none.
int toldNumber(const QByteArray& content)
{
    const qsizetype header = sectionHeader(content, "STATS");
    if (header < 0)
        return 0;
    // Only the line right after the header counts: where [STATS] starts with another key, or the
    // number does not parse, the result is 0, which check reads as the base.
    const qsizetype at = nextLine(content, header);
    const QByteArray line = content.mid(at, nextLine(content, at) - at).trimmed();
    return line.startsWith(kMarker) ? line.mid(kMarker.size()).toInt() : 0;
}

// Defaults match the ones the header's usage lists; saves 0 means saving until the stop file
// appears.
struct Options {
    QString folder;
    QStringList files;
    bool inPlace = true;
    int saves = 1;
    QString stopFile;
    int lines = 8;
    int pauseMin = 5;
    int pauseMax = 20;
    int writers = 1;
    unsigned seed = 1;
    QString log;
};

bool parse(const QStringList& arguments, Options& options, QString& match)
{
    QString mode;
    // Arguments are taken as name-value pairs; an unknown name or a value that is not a number
    // returns false at once, and an odd count is rejected by the final size test.
    for (qsizetype i = 0; i + 1 < arguments.size(); i += 2) {
        const QString& name = arguments[i];
        const QString& value = arguments[i + 1];
        bool number = true;
        if (name == QLatin1String("--folder"))
            options.folder = value;
        else if (name == QLatin1String("--files"))
            options.files = value.split(QLatin1Char(','), Qt::SkipEmptyParts);
        else if (name == QLatin1String("--match"))
            match = value;
        else if (name == QLatin1String("--mode"))
            mode = value;
        else if (name == QLatin1String("--saves"))
            options.saves = value.toInt(&number);
        else if (name == QLatin1String("--stop-file"))
            options.stopFile = value;
        else if (name == QLatin1String("--lines"))
            options.lines = value.toInt(&number);
        else if (name == QLatin1String("--pause")) {
            bool low = false;
            bool high = false;
            // "5-20" gives 5 and 20; a value without a dash leaves the second section empty, so
            // high stays false and parsing fails.
            options.pauseMin = value.section(QLatin1Char('-'), 0, 0).toInt(&low);
            options.pauseMax = value.section(QLatin1Char('-'), 1, 1).toInt(&high);
            number = low && high && options.pauseMin <= options.pauseMax;
        } else if (name == QLatin1String("--writers"))
            options.writers = value.toInt(&number);
        else if (name == QLatin1String("--seed"))
            options.seed = value.toUInt(&number);
        else if (name == QLatin1String("--log"))
            options.log = value;
        else
            return false;
        if (!number)
            return false;
    }
    options.inPlace = mode == QLatin1String("inplace");
    // Exactly one of --files and --match must be given, and --saves 0 needs a stop file because
    // with 0 the writers' loop ends only when that file appears.
    return arguments.size() % 2 == 0 && !options.folder.isEmpty() && !options.log.isEmpty()
           && (mode == QLatin1String("inplace") || mode == QLatin1String("rename")) && options.saves >= 0
           && (options.saves > 0 || !options.stopFile.isEmpty()) && options.lines > 0 && options.writers > 0
           && options.pauseMin >= 0 && (options.files.isEmpty() != match.isEmpty());
}

// m_bases holds each base in the order of m_options.files, so one index names the same file in
// both. The writer threads share the log through m_logLock and the failure flag through an atomic.
class Saver {
public:
    explicit Saver(Options options) : m_options(std::move(options)) {}

    bool start()
    {
        m_log.setFileName(m_options.log);
        if (!m_log.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        // Every base is logged before any writer starts, so readLog meets a file's base before its
        // saves; a file that cannot be read makes start return false.
        for (const QString& name : m_options.files) {
            QFile f(QDir(m_options.folder).filePath(name));
            if (!f.open(QIODevice::ReadOnly))
                return false;
            m_bases.push_back(f.readAll());
            // The name is percent-encoded and the content base64-encoded, so neither can put a
            // space or line end into the log line.
            record("base " + QUrl::toPercentEncoding(name) + ' ' + m_bases.back().toBase64());
        }
        return true;
    }

    // Every writer's saves, until done or stopped; false when one failed.
    bool saveAll()
    {
        std::vector<std::thread> writers;
        for (int w = 0; w < m_options.writers; ++w)
            writers.emplace_back([this, w] { write(w); });
        for (std::thread& t : writers)
            t.join();
        return !m_failed;
    }

private:
    void record(const QByteArray& line)
    {
        // The lock keeps lines of different writers from mixing; the flush after each line means a
        // killed saver still leaves every line it wrote for readLog.
        const std::lock_guard lock(m_logLock);
        m_log.write(line + '\n');
        m_log.flush();
    }

    // Checked before each save, so a save already begun always finishes.
    bool stopped() const { return !m_options.stopFile.isEmpty() && QFileInfo::exists(m_options.stopFile); }

    // Writer `w` saves files w, w + writers, ... once a round, in an order
    // of its own each round: characters are saved as their players come and
    // go, not in the order of the folder, which a change run walks.
    void write(int w)
    {
        // seed + w gives each writer its own repeatable pauses and orders.
        std::mt19937 random(m_options.seed + unsigned(w));
        std::uniform_int_distribution<int> pause(m_options.pauseMin, m_options.pauseMax);
        const auto rest = [&] { std::this_thread::sleep_for(std::chrono::milliseconds(pause(random))); };
        std::vector<qsizetype> mine;
        // Round-robin split: with four files and three writers, writer 0 gets files 0 and 3,
        // writer 1 file 1, writer 2 file 2; a writer with no file returns at once.
        for (qsizetype i = w; i < m_options.files.size(); i += m_options.writers)
            mine.push_back(i);
        if (mine.empty())
            return;
        for (int number = 1; m_options.saves == 0 || number <= m_options.saves; ++number) {
            std::shuffle(mine.begin(), mine.end(), random);
            for (const qsizetype i : mine) {
                // m_failed stops the other writers too once one save has failed.
                if (stopped() || m_failed)
                    return;
                const QString& name = m_options.files[i];
                const QByteArray content = saveContent(m_bases[size_t(i)], number);
                const QString path = QDir(m_options.folder).filePath(name);
                // The begin line goes out before the file is touched and the save line with its
                // hash only after success, so a save cut off shows as begun but not completed.
                record("begin " + QUrl::toPercentEncoding(name) + ' ' + QByteArray::number(number));
                if (!(m_options.inPlace ? saveInPlace(path, content, rest) : saveByRename(path, content, rest))) {
                    std::fprintf(stderr, "server saver: save %d of %s failed\n", number, qPrintable(name));
                    m_failed = true;
                    return;
                }
                record("save " + QUrl::toPercentEncoding(name) + ' ' + QByteArray::number(number) + ' ' + hashOf(content));
            }
        }
    }

    // The content in pieces of whole lines, each one flushed, with a rest
    // between two pieces.
    template <typename File, typename Rest>
    bool writePieces(File& file, const QByteArray& content, const Rest& rest) const
    {
        qsizetype at = 0;
        while (at < content.size()) {
            qsizetype end = at;
            for (int line = 0; line < m_options.lines && end < content.size(); ++line)
                end = nextLine(content, end);
            // The flush puts each piece into the file at once, so anyone reading during a rest
            // sees the save half written.
            if (file.write(content.constData() + at, end - at) != end - at || !file.flush())
                return false;
            at = end;
            if (at < content.size())
                rest();
        }
        return true;
    }

    template <typename Rest>
    bool saveInPlace(const QString& path, const QByteArray& content, const Rest& rest) const
    {
        QFile file(path);
        // Truncating first means that between pieces the file holds only the start of the save.
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && writePieces(file, content, rest);
    }

    template <typename Rest>
    bool saveByRename(const QString& path, const QByteArray& content, const Rest& rest) const
    {
        QSaveFile file(path);
        // QSaveFile writes to a temporary file and commit renames it over the path, so until then
        // the old file stays whole; without a commit the temporary is discarded.
        return file.open(QIODevice::WriteOnly) && writePieces(file, content, rest) && file.commit();
    }

    const Options m_options;
    std::vector<QByteArray> m_bases;
    QFile m_log;
    std::mutex m_logLock;
    // Atomic because every writer thread reads and sets it.
    std::atomic<bool> m_failed = false;
};

}  // namespace

// Inserts "SAVE=n\r\n" right after the first [STATS] header: base "[STATS]\r\nELV=3\r\n" with
// number 2 gives "[STATS]\r\nSAVE=2\r\nELV=3\r\n". Without [STATS] the section is appended, after
// a CR LF when the base is not empty and does not end in a line end.
QByteArray saveContent(const QByteArray& base, int number)
{
    if (number == 0)
        return base;
    const QByteArray line = kMarker + QByteArray::number(number) + "\r\n";
    const qsizetype header = sectionHeader(base, "STATS");
    if (header < 0)
        return base + (base.isEmpty() || base.endsWith('\n') ? "" : "\r\n") + "[STATS]\r\n" + line;
    const qsizetype after = nextLine(base, header);
    QByteArray out = base;
    // When the header is the last line and lacks its end, inserting after it would join it to the
    // marker, so CR LF goes first: "[INIT]\r\n[STATS]" with 3 becomes
    // "[INIT]\r\n[STATS]\r\nSAVE=3\r\n".
    return after == base.size() && !base.endsWith('\n') ? out + "\r\n" + line : out.insert(after, line);
}

int run(const QStringList& arguments)
{
    Options options;
    QString match;
    if (!parse(arguments, options, match)) {
        std::fprintf(stderr, "server saver: bad arguments\n");
        return 2;
    }
    if (!match.isEmpty())
        options.files = QDir(options.folder).entryList({match}, QDir::Files, QDir::Name);
    Saver saver(std::move(options));
    if (!saver.start()) {
        std::fprintf(stderr, "server saver: cannot read the files or write the log\n");
        return 1;
    }
    // "ready" follows start, so every base is already in the log when a test sees it.
    std::fprintf(stdout, "ready\n");
    std::fflush(stdout);
    return saver.saveAll() ? 0 : 1;
}

Log readLog(const QString& path)
{
    Log log;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        log.error = QStringLiteral("no log at %1").arg(path);
        return log;
    }
    // The empty piece after the last line end is skipped below.
    for (const QByteArray& line : f.readAll().split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        const QString name = parts.size() > 1 ? QUrl::fromPercentEncoding(parts[1]) : QString();
        if (line.isEmpty())
            continue;
        // A base line keyed by the decoded name; a second base for the same name replaces the
        // first.
        if (parts.size() == 3 && parts[0] == "base") {
            log.bases[name] = QByteArray::fromBase64(parts[2]);
            continue;
        }
        if (parts.size() == 3 && parts[0] == "begin")
            continue;
        // Save n of a file follows save n - 1 and holds the save rebuilt
        // from its base, or the log and the rule above disagree.
        QList<QByteArray>& saves = log.saves[name];
        const auto base = log.bases.find(name);
        if (parts.size() != 4 || parts[0] != "save" || base == log.bases.end()
            || parts[2].toInt() != saves.size() + 1 || hashOf(saveContent(base->second, parts[2].toInt())) != parts[3]) {
            log.error = QStringLiteral("the log does not hold together at: %1").arg(QString::fromLatin1(line));
            return log;
        }
        saves.append(parts[3]);
        // saveCount adds up the completed saves of all files.
        ++log.saveCount;
    }
    return log;
}

QByteArray withEdit(const QByteArray& content, const ValueEdit& edit)
{
    // An empty key means no edit, so the content comes back as it is.
    const qsizetype header = edit.key.isEmpty() ? -1 : sectionHeader(content, edit.section);
    if (header < 0)
        return content;
    // Scans only the lines after the header, and stops at the next section's header.
    for (qsizetype at = nextLine(content, header); at < content.size(); at = nextLine(content, at)) {
        const qsizetype end = nextLine(content, at);
        const QByteArrayView line = QByteArrayView(content).sliced(at, end - at).trimmed();
        if (line.startsWith('['))
            break;
        const qsizetype equals = line.indexOf('=');
        // The key is compared trimmed and without regard to ASCII case, so "elv = 3" matches ELV.
        if (equals < 0 || line.first(equals).trimmed().compare(edit.key, Qt::CaseInsensitive) != 0)
            continue;
        qsizetype valueEnd = end;
        // The line end is kept out of the value, so the replaced line keeps its CR LF.
        while (valueEnd > at && (content[valueEnd - 1] == '\n' || content[valueEnd - 1] == '\r'))
            --valueEnd;
        // Everything after the first '=' is replaced, the space included: "elv = 3" becomes "elv
        // =77" while the key keeps its spelling.
        const qsizetype valueAt = content.indexOf('=', at) + 1;
        QByteArray out = content;
        return out.replace(valueAt, valueEnd - valueAt, edit.value);
    }
    return content;
}

Check check(const QString& folder, const QString& logPath, const ValueEdit& edit)
{
    Check result;
    const Log log = readLog(logPath);
    result.error = log.error;
    result.saves = log.saveCount;
    if (!log.error.isEmpty())
        return result;
    // Only files with a logged base are judged; other files in the folder are ignored.
    for (const auto& [name, base] : log.bases) {
        const auto saves = log.saves.find(name);
        // last is the number of completed saves; 0 means the file must still hold its base.
        const int last = saves == log.saves.end() ? 0 : int(saves->second.size());
        QFile f(QDir(folder).filePath(name));
        if (!f.open(QIODevice::ReadOnly)) {
            result.lost.append(name);
            continue;
        }
        const QByteArray now = f.readAll();
        // The tool may or may not have reached a file, so the save is accepted as written or with
        // the edit made.
        const auto holds = [&](int number) {
            const QByteArray save = saveContent(base, number);
            return now == save || now == withEdit(save, edit);
        };
        if (holds(last))
            continue;
        // Only the save whose number the file tells can be the older one it
        // holds; without a number, only the base.
        const int told = toldNumber(now);
        // With last 3: a file telling SAVE=2 that equals save 2 whole, edited or not, lost a save;
        // one telling 2 but differing, telling 3 and not equal to save 3, or telling a number past
        // last is torn. A file without a marker tells 0, so only the whole base counts as lost.
        if (told < last && holds(told))
            result.lost.append(name);
        else
            result.torn.append(name);
    }
    return result;
}

}  // namespace serversaver
