#include "settings/profile.h"

namespace profile {
namespace {

struct Line {
    qsizetype begin;    // first byte of the line
    qsizetype end;      // one past its last byte, line end excluded
    qsizetype next;     // first byte of the following line
};

// Walks the lines of a text; a CR LF pair is one line end.
class LineCursor {
public:
    explicit LineCursor(const QByteArray& text) : m_text(text) {}

    bool next(Line& line)
    {
        const qsizetype size = m_text.size();
        if (m_pos >= size)
            return false;
        const char* data = m_text.constData();
        qsizetype e = m_pos;
        while (e < size && data[e] != '\n' && data[e] != '\r')
            ++e;
        qsizetype n = e;
        if (n < size) {
            if (data[n] == '\r' && n + 1 < size && data[n + 1] == '\n')
                n += 2;
            else
                n += 1;
        }
        line = {m_pos, e, n};
        m_pos = n;
        return true;
    }

private:
    const QByteArray& m_text;
    qsizetype m_pos = 0;
};

bool isBlank(char c) { return c == ' ' || c == '\t'; }

QByteArrayView trimmed(QByteArrayView v)
{
    qsizetype b = 0;
    qsizetype e = v.size();
    while (b < e && isBlank(v[b]))
        ++b;
    while (e > b && isBlank(v[e - 1]))
        --e;
    return v.sliced(b, e - b);
}

char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

bool sameName(QByteArrayView a, QByteArrayView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (asciiLower(a[i]) != asciiLower(b[i]))
            return false;
    return true;
}

// What one line is to the profile rules.
struct Parsed {
    enum Kind { Other, Header, KeyLine } kind = Other;
    QByteArrayView name;    // section name or key
    QByteArrayView value;   // key lines only, trimmed
    qsizetype valueBegin = 0;  // offset in the text just past the "="
};

Parsed parse(const QByteArray& text, const Line& line)
{
    const QByteArrayView raw(text.constData() + line.begin, line.end - line.begin);
    const QByteArrayView t = trimmed(raw);
    Parsed p;
    if (t.isEmpty() || t[0] == ';')
        return p;
    if (t[0] == '[') {
        const qsizetype close = t.lastIndexOf(']');
        if (close > 0) {
            p.kind = Parsed::Header;
            p.name = trimmed(t.sliced(1, close - 1));
            return p;
        }
    }
    const qsizetype eq = raw.indexOf('=');
    if (eq < 0)
        return p;
    p.kind = Parsed::KeyLine;
    p.name = trimmed(raw.first(eq));
    p.value = trimmed(raw.sliced(eq + 1));
    p.valueBegin = line.begin + eq + 1;
    return p;
}

QByteArrayView unquoted(QByteArrayView v)
{
    if (v.size() >= 2 && (v[0] == '"' || v[0] == '\'') && v[v.size() - 1] == v[0])
        return v.sliced(1, v.size() - 2);
    return v;
}

bool holdsLineBreakOrNul(QByteArrayView v)
{
    for (char c : v)
        if (c == '\r' || c == '\n' || c == '\0')
            return true;
    return false;
}

}  // namespace

QByteArray read(const QByteArray& content, const QByteArray& section, const QByteArray& key,
                const QByteArray& def, int bufferSize)
{
    QByteArray result = def;
    const QByteArrayView wantSection = trimmed(section);
    const QByteArrayView wantKey = trimmed(key);
    LineCursor cursor(content);
    Line line;
    bool inSection = false;
    while (cursor.next(line)) {
        const Parsed p = parse(content, line);
        if (p.kind == Parsed::Header) {
            if (inSection)
                break;
            inSection = sameName(p.name, wantSection);
        } else if (inSection && p.kind == Parsed::KeyLine && sameName(p.name, wantKey)) {
            result = unquoted(p.value).toByteArray();
            break;
        }
    }
    if (bufferSize <= 0)
        return {};
    if (result.size() > bufferSize - 1)
        result.truncate(bufferSize - 1);
    return result;
}

std::optional<QByteArray> write(const QByteArray& content, const QByteArray& section,
                                const QByteArray& key, const QByteArray& value)
{
    const QByteArrayView wantSection = trimmed(section);
    const QByteArrayView wantKey = trimmed(key);
    if (wantSection.isEmpty() || wantKey.isEmpty() || holdsLineBreakOrNul(section)
        || holdsLineBreakOrNul(key) || holdsLineBreakOrNul(value) || section.contains(']')
        || key.contains('=') || wantKey[0] == '[' || wantKey[0] == ';')
        return std::nullopt;

    const QByteArray newLine = key + '=' + value + "\r\n";
    LineCursor cursor(content);
    Line line;
    bool inSection = false;
    Line lastFilled{};   // last non-blank line of the section, header included
    while (cursor.next(line)) {
        const Parsed p = parse(content, line);
        if (p.kind == Parsed::Header) {
            if (inSection)
                break;
            inSection = sameName(p.name, wantSection);
        } else if (inSection && p.kind == Parsed::KeyLine && sameName(p.name, wantKey)) {
            const qsizetype oldLength = line.end - p.valueBegin;
            if (QByteArrayView(content.constData() + p.valueBegin, oldLength) == value)
                return content;
            QByteArray out = content;
            out.replace(p.valueBegin, oldLength, value);
            return out;
        }
        if (inSection && !trimmed(QByteArrayView(content.constData() + line.begin, line.end - line.begin)).isEmpty())
            lastFilled = line;
    }

    QByteArray out = content;
    if (inSection) {
        if (lastFilled.next == lastFilled.end)   // last line of the file, no line end
            out.insert(lastFilled.end, "\r\n" + newLine);
        else
            out.insert(lastFilled.next, newLine);
        return out;
    }
    if (!out.isEmpty() && !out.endsWith('\n') && !out.endsWith('\r'))
        out += "\r\n";
    out += '[' + section + "]\r\n" + newLine;
    return out;
}

}  // namespace profile
