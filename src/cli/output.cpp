/*
 * Results go to standard output through put, which stops writing once the reader of a pipe has
 * gone and can raise a stop flag the run watches. Messages and the progress line go to standard
 * error, and the progress line is erased before any result or message so the two never share a
 * line. record shapes each result either as one compact JSON object or as a tab-separated line
 * built in a buffer that is reused between records. Progress limits how often it redraws and draws
 * through Output::progress. finish is called at the end to tell a failed write from a reader that
 * went away.
 */
#include "output.h"

#include "clitexts.h"
#include "platform/terminal.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>
#include <cstdio>
#include <utility>

namespace cli {
namespace {

// False where not every byte went out.
bool write(std::FILE* stream, const QByteArray& bytes)
{
    // fwrite counts items of one byte here, so the whole array went out only when it returns the
    // full size.
    return std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream) == size_t(bytes.size());
}

// Results to a file or a pipe go out in large writes, one a megabyte, not
// one a few kilobytes: a listing writes a million lines. On a terminal they
// stay line by line, as the reader expects.
constexpr size_t kResultBuffer = size_t(1) << 20;

// The first draw comes half a second in, then at most one every 250 ms: four a second.
constexpr qint64 kFirstDrawMs = 500;
constexpr qint64 kDrawEveryMs = 250;

}  // namespace

Output::Output(bool json)
    : m_json(json), m_resultsOnTerminal(platform::terminal::isTerminal(platform::terminal::Stream::Output)),
      m_utf8(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless)
{
    // setvbuf must come before anything is written to the stream, so the Output has to exist
    // before the first result.
    if (!m_resultsOnTerminal)
        std::setvbuf(stdout, nullptr, _IOFBF, kResultBuffer);
}

Output::~Output()
{
    // Clears the progress line and flushes even on paths that end without finish.
    clearProgress();
    std::fflush(stdout);
}

Field Field::yesNo(const QString& name, bool yes, bool plain)
{
    return {name, clitexts::yesNo(yes), plain, YesNo};
}

bool Output::finish()
{
    clearProgress();
    // After the reader left, nothing more was written, so the unflushed rest is not a failure.
    if (m_readerGone)
        return true;
    // ferror also catches an earlier put whose write failed, even when this flush has nothing left
    // to send.
    if (std::fflush(stdout) == 0 && !std::ferror(stdout))
        return true;
    // errno is the failed flush's; a reason platform::terminal::readerGone accepts counts as the
    // reader leaving, not as an error.
    if (platform::terminal::readerGone(errno)) {
        m_readerGone = true;
        return true;
    }
    // Any other failure, such as a full disk, is reported, and the run ends Failed.
    message(clitexts::outputFailed());
    return false;
}

void Output::stopWhenReaderGoes(std::atomic<bool>& stop)
{
    m_stopWhenGone = &stop;
    // A reader that left before the flag was handed over sets it at once, so the run stops too.
    if (m_readerGone)
        stop.store(true);
}

// Standard output's bytes, as long as someone reads them.
void Output::put(const QByteArray& bytes)
{
    if (m_readerGone)
        return;
    // With a stop flag, each result is flushed as soon as it is written, so a closed pipe shows up
    // at that result and not only when the megabyte buffer fills.
    const bool out = write(stdout, bytes) && (!m_stopWhenGone || std::fflush(stdout) == 0);
    // errno is read only when writing failed; failures that are not the reader leaving stay in the
    // stream's error state for finish to report.
    if (out || !platform::terminal::readerGone(errno))
        return;
    m_readerGone = true;
    if (m_stopWhenGone)
        m_stopWhenGone->store(true);
}

void Output::record(std::initializer_list<Field> fields)
{
    // A progress line on the same terminal would run into the result.
    if (m_resultsOnTerminal)
        clearProgress();
    if (m_json) {
        QJsonObject object;
        for (const Field& field : fields) {
            // Absent fields are left out; Null falls through to QJsonValue(), a JSON null; Number
            // text that is not a whole number becomes 0.
            if (field.kind != Field::Absent)
                object.insert(field.name, field.kind == Field::Text     ? QJsonValue(field.text)
                                          : field.kind == Field::Number ? QJsonValue(field.text.toLongLong())
                                          : field.kind == Field::YesNo  ? QJsonValue(field.text == clitexts::yesNo(true))
                                                                        : QJsonValue());
        }
        put(QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n');
        return;
    }
    m_line.clear();
    bool first = true;
    for (const Field& field : fields) {
        // Fields that are not plain or are Absent are skipped, and Null keeps its place as empty
        // text: plain a, non-plain b and plain c give "a<tab>c".
        if (!field.plain || field.kind == Field::Absent)
            continue;
        // exchange hands back the old value, so every field but the first gets a tab in front of
        // it.
        if (!std::exchange(first, false))
            m_line += '\t';
        // Encoded into the kept line: no text made and freed a field.
        const qsizetype at = m_line.size();
        // requiredSpace is an upper bound for the UTF-16 length; appendToBuffer returns the real
        // end, and the line is cut back to it.
        m_line.resize(at + m_utf8.requiredSpace(field.text.size()));
        m_line.truncate(m_utf8.appendToBuffer(m_line.data() + at, field.text) - m_line.constData());
    }
    m_line += '\n';
    put(m_line);
}

void Output::header(const QStringList& names)
{
    // Written only in text mode; JSON objects carry their own names.
    if (!m_json)
        put((names.join(QLatin1Char('\t')) + QLatin1Char('\n')).toUtf8());
}

void Output::document(const QJsonObject& object)
{
    if (m_resultsOnTerminal)
        clearProgress();
    write(stdout, QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n');
}

void Output::message(const QString& text)
{
    clearProgress();
    // What was written before the message comes before it on a terminal too.
    std::fflush(stdout);
    write(stderr, (QStringLiteral("velmora-cli: ") + text + QLatin1Char('\n')).toUtf8());
}

void Output::text(const QString& text)
{
    put(text.toUtf8());
}

void Output::progress(const QString& line)
{
    std::fflush(stdout);
    // Padding to the last line's width covers what is left of a longer line: after 40 characters,
    // a 30-character line gets 10 spaces.
    const QString padded = line.leftJustified(m_progressWidth);
    write(stderr, ('\r' + padded).toUtf8());
    std::fflush(stderr);
    m_progressWidth = line.size();
}

void Output::clearProgress()
{
    // A width of zero means no progress line is on screen.
    if (m_progressWidth == 0)
        return;
    // The carriage returns bring the cursor back to the start of the line both before and after
    // the blanks.
    write(stderr, ('\r' + QString(m_progressWidth, QLatin1Char(' ')) + '\r').toUtf8());
    std::fflush(stderr);
    m_progressWidth = 0;
}

Progress::Progress(Output& out, int total, clitexts::Activity activity)
    : m_out(out), m_total(total), m_activity(activity), m_shown(platform::terminal::isTerminal(platform::terminal::Stream::Error)), m_nextMs(kFirstDrawMs)
{
    m_clock.start();
}

Progress::~Progress()
{
    // The line goes away when the run's Progress does.
    m_out.clearProgress();
}

void Progress::update(int done, int matches)
{
    if (!m_shown)
        return;
    const qint64 now = m_clock.elapsed();
    if (now < m_nextMs)
        return;
    m_nextMs = now + kDrawEveryMs;
    // The rate is in files per second: 300 done at 1500 ms gives 200 a second, and with 1000 in
    // total 3.5 seconds are left. Since now is at least 500 here, the division is never by zero,
    // and the rate > 0 check covers done being 0.
    const double rate = done / (double(now) / 1000);
    const double left = rate > 0 ? (m_total - done) / rate : 0;
    m_out.progress(clitexts::progressLine(m_activity, done, m_total, matches, rate, left));
}

}  // namespace cli
