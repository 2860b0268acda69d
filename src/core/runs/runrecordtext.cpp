/*
 * Writes and reads run.txt, the line-based record of a run. Each line ends in CR LF, and head
 * lines start with a fixed label. A column-title line follows the head, then one tab-separated
 * line per file, then the end and result lines. Writers call headLines once, then fileLine for
 * each file and endLines at the close, or startLine to take a record up again. escaped and
 * unescaped keep any byte of a name or value on one line. readRecord uses them only when the
 * second line is the format line. It reads head fields before the column titles, further
 * conditions before them too, and file lines after them.
 */
#include "runs/runrecordtext.h"

#include "platform/keptfolder.h"

#include <QList>

#include <array>
#include <utility>

namespace runs {

const QByteArray kRecordFile = "run.txt";
const QString kSingleEditsCommand = QStringLiteral("ediciones sueltas");
const QString kRestoreCommand = QStringLiteral("restaurar");

namespace {

// Every word the record is made of.
const QByteArray kTitle = "Velmora: respaldo de una corrida";
// Names and values escaped from this format on; a record without the line is older.
const QByteArray kFormat = "Formato: 2";
const QByteArray kCommand = "Comando: ";
const QByteArray kSection = "Secci\xc3\xb3n: ";
const QByteArray kKey = "Clave: ";
const QByteArray kCondition = "Condici\xc3\xb3n: ";
const QByteArray kNewValue = "Valor nuevo: ";
// A further condition: its section, key and condition, split by TABs.
const QByteArray kAlso = "Y: ";
const QByteArray kWrittenSection = "Secci\xc3\xb3n escrita: ";
const QByteArray kWrittenKey = "Clave escrita: ";
const QByteArray kStarted = "Inicio: ";
const QByteArray kEnded = "Fin: ";
const QByteArray kResult = "Resultado: ";
// A change's line also tells what the run wrote, for a restore to tell the
// file as the run left it from one saved since.
const QByteArray kColumns = "Archivo\tAcci\xc3\xb3n\tTama\xc3\xb1o original\tModificado\tTama\xc3\xb1o escrito\tSHA-256 escrito";
// The start of the column line in any record, also one from before the
// columns of what was written.
const QByteArray kColumnsStart = "Archivo\t";
const QByteArray kLineEnd = "\r\n";

// Each action's word is matched exactly on reading, and fileLine writes it for the action.
const std::array<std::pair<FileAction, QByteArray>, 4> kActions = {{
    {FileAction::Changed, "cambiado"},
    {FileAction::Deleted, "eliminado"},
    {FileAction::Unnoted, "guardado sin anotar"},
    {FileAction::Displaced, "reemplazado por un guardado m\xc3\xa1s nuevo"},
}};
const std::array<std::pair<RecordResult, QByteArray>, 4> kResults = {{
    {RecordResult::Finished, "terminada"},
    {RecordResult::Stopped, "detenida"},
    {RecordResult::Failed, "fall\xc3\xb3"},
    {RecordResult::Interrupted, "interrumpida"},
}};

// Every line, head or file, ends with this CR LF, and readRecord splits only on it.
QByteArray line(const QByteArray& text)
{
    return text + kLineEnd;
}

// The value is UTF-8 encoded and then escaped, so a tab or newline inside it cannot end the line
// or split a field.
QByteArray valueLine(const QByteArray& head, const QString& value)
{
    return line(head + escaped(value.toUtf8()));
}

// The length of the valid UTF-8 sequence at `at`, or 0 where none starts.
qsizetype utf8Length(const QByteArray& bytes, qsizetype at)
{
    // Reading past the end gives 0, which no continuation range accepts, so a sequence cut off at
    // the end is invalid.
    const auto byte = [&](qsizetype i) { return i < bytes.size() ? uchar(bytes[i]) : 0; };
    const auto follows = [&](qsizetype i, uchar low = 0x80, uchar high = 0xbf) {
        return byte(i) >= low && byte(i) <= high;
    };
    const uchar lead = byte(at);
    if (lead < 0x80)
        return 1;
    // Leads 0xc0 and 0xc1 would only start overlong two-byte forms, so they fall through to 0. For
    // example, C3 A9 gives 2.
    if (lead >= 0xc2 && lead <= 0xdf)
        return follows(at + 1) ? 2 : 0;
    if (lead >= 0xe0 && lead <= 0xef) {
        // No overlong forms, no surrogates.
        const uchar low = lead == 0xe0 ? 0xa0 : 0x80;
        const uchar high = lead == 0xed ? 0x9f : 0xbf;
        return follows(at + 1, low, high) && follows(at + 2) ? 3 : 0;
    }
    if (lead >= 0xf0 && lead <= 0xf4) {
        // Nothing past U+10FFFF.
        const uchar low = lead == 0xf0 ? 0x90 : 0x80;
        const uchar high = lead == 0xf4 ? 0x8f : 0xbf;
        return follows(at + 1, low, high) && follows(at + 2) && follows(at + 3) ? 4 : 0;
    }
    return 0;
}

// Accepts either case, although escaped writes only uppercase. For example, 'b' gives 11, and any
// other character gives -1.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// A field as the record holds it: unescaped in a record of this format,
// as it stands in an older one.
std::optional<QByteArray> field(const QByteArray& text, bool escapedRecord)
{
    // An older record is never rejected here, while a format-2 field whose escapes do not read
    // gives nothing.
    return escapedRecord ? unescaped(text) : std::optional<QByteArray>(text);
}

std::optional<FileLine> readFileLine(const QByteArray& text, bool escapedRecord)
{
    const QList<QByteArray> fields = text.split('\t');
    // The name, action, size and time are required, and a change line may add written size and
    // digest.
    if (fields.size() < 4)
        return std::nullopt;
    FileLine file;
    const std::optional<QByteArray> name = field(fields[0], escapedRecord);
    // An empty name, or a name whose escapes fail, drops the whole line.
    if (!name || name->isEmpty())
        return std::nullopt;
    file.name = *name;
    bool known = false;
    for (const auto& [action, word] : kActions)
        if (fields[1] == word) {
            file.action = action;
            known = true;
        }
    if (!known)
        return std::nullopt;
    bool sized = false;
    // A size that does not parse is kept as -1, the same value fileLine writes for a size that is
    // not told.
    file.size = fields[2].toLongLong(&sized);
    if (!sized)
        file.size = -1;
    file.time = QString::fromUtf8(fields[3]);
    // The written size and digest are taken only for a change with six or more fields. They count
    // as told only when the size parses and the digest is non-empty.
    if (file.action == FileAction::Changed && fields.size() >= 6) {
        file.writtenSize = fields[4].toLongLong(&file.toldWritten);
        file.writtenDigest = QString::fromUtf8(fields[5]);
        file.toldWritten = file.toldWritten && !file.writtenDigest.isEmpty();
    }
    return file;
}

std::optional<FurtherCondition> readAlso(const QByteArray& text, bool escapedRecord)
{
    const QList<QByteArray> fields = text.split('\t');
    // Exactly three fields are required, so an extra tab rejects the line.
    if (fields.size() != 3)
        return std::nullopt;
    std::optional<QByteArray> read[3];
    for (int i = 0; i < 3; ++i)
        if (!(read[i] = field(fields[i], escapedRecord)))
            return std::nullopt;
    return FurtherCondition{QString::fromUtf8(*read[0]), QString::fromUtf8(*read[1]), QString::fromUtf8(*read[2])};
}

}  // namespace

QByteArray keptName(const RecordText& record, const FileLine& line, const platform::KeptFolder& folder)
{
    // A format-2 record holds the disk's bytes, while an older one holds shown text, which the
    // folder maps back to its held name.
    return record.escaped ? line.name : folder.heldName(QString::fromUtf8(line.name));
}

QString recordTime(const QDateTime& time)
{
    // Written for every file a run keeps: put together by hand, as the
    // calendar's own formatting costs as much as the rest of the line.
    const QDateTime utc = time.toUTC();
    int year = 0;
    int month = 0;
    int day = 0;
    utc.date().getDate(&year, &month, &day);
    const QTime clock = utc.time();
    // Years outside four digits fall back to Qt's formatting, because the fixed template has room
    // for only four.
    if (year < 0 || year > 9999)
        return utc.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) + QStringLiteral(" UTC");
    char text[] = "0000-00-00 00:00:00 UTC";
    // This writes `value` right-aligned into `digits` places at `at`. For example, put(5, 3, 2)
    // writes '0' and '3' at positions 5 and 6.
    const auto put = [&text](int at, int value, int digits) {
        for (int i = digits - 1; i >= 0; --i, value /= 10)
            text[at + i] = char('0' + value % 10);
    };
    put(0, year, 4);
    put(5, month, 2);
    put(8, day, 2);
    put(11, clock.hour(), 2);
    put(14, clock.minute(), 2);
    put(17, clock.second(), 2);
    // The template is 23 characters, and the length leaves out the trailing NUL.
    return QString::fromLatin1(text, sizeof text - 1);
}

QByteArray escaped(const QByteArray& bytes)
{
    static const char kHex[] = "0123456789ABCDEF";
    QByteArray text;
    text.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size();) {
        const uchar c = uchar(bytes[i]);
        // Control bytes and DEL get length 0 before any UTF-8 check, so they are written as hex
        // escapes unless handled by name below.
        const qsizetype valid = c >= 0x20 && c != 0x7f ? utf8Length(bytes, i) : 0;
        if (c == '\\') {
            text += "\\\\";
        } else if (c == '\t') {
            text += "\\t";
        } else if (c == '\r') {
            text += "\\r";
        } else if (c == '\n') {
            text += "\\n";
        } else if (valid == 0) {
            // Any byte outside a valid sequence is escaped alone. For example, a lone 0xFF becomes
            // \xFF and 0x01 becomes \x01.
            text += "\\x";
            text += kHex[c >> 4];
            text += kHex[c & 0xf];
        } else {
            // A whole valid multibyte sequence is copied as it stands, so the text stays readable.
            text += bytes.mid(i, valid);
            i += valid;
            continue;
        }
        ++i;
    }
    return text;
}

std::optional<QByteArray> unescaped(const QByteArray& text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const uchar c = uchar(text[i]);
        if (c < 0x20 || c == 0x7f)   // never written as it is
            return std::nullopt;
        if (c != '\\') {
            bytes += char(c);
            continue;
        }
        // A backslash as the last byte has nothing to escape, so the field is rejected.
        if (++i == text.size())
            return std::nullopt;
        switch (text[i]) {
        case '\\':
            bytes += '\\';
            break;
        case 't':
            bytes += '\t';
            break;
        case 'r':
            bytes += '\r';
            break;
        case 'n':
            bytes += '\n';
            break;
        case 'x': {
            const int high = i + 1 < text.size() ? hexDigit(text[i + 1]) : -1;
            const int low = i + 2 < text.size() ? hexDigit(text[i + 2]) : -1;
            if (high < 0 || low < 0)
                return std::nullopt;
            bytes += char(high * 16 + low);
            i += 2;
            break;
        }
        default:
            return std::nullopt;
        }
    }
    return bytes;
}

QByteArray headLines(const RecordHead& head)
{
    QByteArray text = line(kTitle) + line(kFormat) + valueLine(kCommand, head.command);
    // The key is written only together with its section, and only when the section is non-empty.
    if (!head.section.isEmpty())
        text += valueLine(kSection, head.section) + valueLine(kKey, head.key);
    if (!head.condition.isEmpty())
        text += valueLine(kCondition, head.condition);
    for (const FurtherCondition& also : head.also)
        text += line(kAlso + escaped(also.section.toUtf8()) + '\t' + escaped(also.key.toUtf8()) + '\t'
                     + escaped(also.condition.toUtf8()));
    if (!head.writtenKey.isEmpty())
        text += valueLine(kWrittenSection, head.writtenSection) + valueLine(kWrittenKey, head.writtenKey);
    // Null is tested rather than empty, so an empty new value still gets a line, and the reader
    // marks it with hasNewValue.
    if (!head.newValue.isNull())
        text += valueLine(kNewValue, head.newValue);
    // The column titles always close the head, and every line after them is read as a file line if
    // it holds a tab.
    return text + startLine(head.started) + line(kColumns);
}

QByteArray startLine(const QDateTime& started)
{
    return line(kStarted + recordTime(started).toUtf8());
}

QByteArray fileLine(const FileLine& file)
{
    // The word stays empty for an action missing from the table.
    QByteArray word;
    for (const auto& [action, text] : kActions)
        if (action == file.action)
            word = text;
    QByteArray text = escaped(file.name) + '\t' + word + '\t' + QByteArray::number(file.size) + '\t' + file.time.toUtf8();
    // The last two fields are written only when toldWritten is set, matching the six-field check
    // in readFileLine.
    if (file.toldWritten)
        text += '\t' + QByteArray::number(file.writtenSize) + '\t' + file.writtenDigest.toUtf8();
    return line(text);
}

QByteArray resultLine(RecordResult result)
{
    for (const auto& [how, word] : kResults)
        if (how == result)
            return line(kResult + word);
    // Empty for a result missing from the table, so no line is written.
    return {};
}

QByteArray endLines(const QDateTime& ended, RecordResult result)
{
    return line(kEnded + recordTime(ended).toUtf8()) + resultLine(result);
}

RecordText readRecord(const QByteArray& bytes)
{
    RecordText record;
    // Only what ends in CR LF is a line: a last piece without it is not.
    QList<QByteArray> whole;
    // For example, "a\r\nb" yields only "a", because a record cut off mid-line drops its partial
    // last line.
    for (qsizetype from = 0, end = 0; (end = bytes.indexOf(kLineEnd, from)) >= 0; from = end + kLineEnd.size())
        whole.append(bytes.mid(from, end - from));
    // The format is decided only by an exact second line, so a record with the format line
    // elsewhere reads as older and unescaped.
    record.escaped = whole.size() > 1 && whole[1] == kFormat;
    // Each label maps to the field its value fills, and the loop below takes the first label that
    // matches.
    const std::pair<QByteArray, QString*> heads[] = {
        {kCommand, &record.command},     {kSection, &record.section}, {kKey, &record.key},
        {kCondition, &record.condition}, {kNewValue, &record.newValue}, {kStarted, &record.started},
        {kEnded, &record.ended},         {kResult, &record.result},   {kWrittenSection, &record.writtenSection},
        {kWrittenKey, &record.writtenKey},
    };
    bool inFiles = false;
    for (const QByteArray& text : std::as_const(whole)) {
        // This format writes no CR or LF but at a line's end.
        if (record.escaped && (text.contains('\r') || text.contains('\n')))
            continue;
        // The tab test comes before the column test, so a repeated column line is tried as a file
        // line and dropped, since its second field is not an action word.
        if (inFiles && text.contains('\t')) {
            if (std::optional<FileLine> file = readFileLine(text, record.escaped))
                record.files.push_back(std::move(*file));
            continue;
        }
        if (text.startsWith(kColumnsStart)) {
            inFiles = true;
            continue;
        }
        // Further conditions count only in the head, so a later line with this label is not taken
        // for one.
        if (!inFiles && text.startsWith(kAlso)) {
            if (std::optional<FurtherCondition> also = readAlso(text.mid(kAlso.size()), record.escaped))
                record.also.push_back(std::move(*also));
            continue;
        }
        for (const auto& [head, value] : heads) {
            if (!text.startsWith(head))
                continue;
            const std::optional<QByteArray> read = field(text.mid(head.size()), record.escaped);
            // A second start line does not replace the first start time. It reopens the run, so
            // the run has no result until a later result line.
            if (read && value == &record.started && !record.started.isEmpty()) {
                // Taken up again: open until its next result line.
                record.hasResult = false;
                record.ended.clear();
                record.result.clear();
            } else if (read) {
                *value = QString::fromUtf8(*read);
                // Other labels overwrite on each match, so the last end and result lines win.
                // hasNewValue separates an empty value from none at all.
                record.hasNewValue = record.hasNewValue || value == &record.newValue;
                record.hasResult = record.hasResult || value == &record.result;
            }
            break;
        }
    }
    return record;
}

}  // namespace runs
