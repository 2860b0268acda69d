/*
 * Reads and edits INI text as raw bytes, line by line. LineCursor splits the text into lines and
 * parse sorts each line into a header, a key line or other. walkFirstSection combines the two to
 * visit the key lines of one section, and read and SectionValues use it; write repeats the same
 * walk itself so it can change bytes in place. SectionIndex finds all headers once and hashes
 * their names, so a look-up returns one section's bytes, which can then go to read or
 * SectionValues. Name matching goes through sameName and nameHash, which agree on ASCII case.
 */
#include "settings/profile.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace profile {
namespace {

// For the last line of a text that has no line end, end and next are equal; write relies on this
// to spot that case.
struct Line {
    qsizetype begin;    // first byte of the line
    qsizetype end;      // one past its last byte, line end excluded
    qsizetype next;     // first byte of the following line
};

// Walks the lines of a text; a CR LF pair is one line end.
class LineCursor {
public:
    // The cursor holds a reference, so the text must outlive it and stay unchanged while it walks.
    explicit LineCursor(const QByteArray& text) : m_text(text) {}

    // Returns false once the position reaches the size, so a text that ends in a line end yields
    // no empty last line. For example, "a\r\nb" gives {0,1,3} and then {3,4,4}.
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
            // A lone CR and a lone LF each end a line, so "\n\r" makes two line ends, not one.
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

// Only space and tab count as blanks; a stray CR or other control byte stays in the value.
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

// Case is folded before hashing, so any two names that sameName accepts hash alike. SectionIndex's
// table depends on this.
size_t nameHash(QByteArrayView name)
{
    size_t h = 1469598103934665603ull;
    for (char c : name)
        h = (h ^ static_cast<unsigned char>(asciiLower(c))) * 1099511628211ull;
    return h;
}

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
        // The name runs to the last "]", so "[A] x" names A and "[a]b]" names "a]b". With no "]"
        // after the "[", the line falls through and may still be a key line, as "[x=1" is.
        const qsizetype close = t.lastIndexOf(']');
        if (close > 0) {
            p.kind = Parsed::Header;
            p.name = trimmed(t.sliced(1, close - 1));
            return p;
        }
    }
    // The "=" is searched for in the untrimmed line, so valueBegin is an offset in the whole text.
    // A line such as "=5" becomes a key line with an empty name.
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
    // Only a matching pair at both ends is dropped: "'a\"" and a lone quote stay as they are.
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

// Hands every key line of the first section whose header `matches` to
// `onKey`, in file order, until onKey returns true.
template <typename Matches, typename OnKey>
void walkFirstSection(const QByteArray& text, Matches matches, OnKey onKey)
{
    LineCursor cursor(text);
    Line line;
    bool inSection = false;
    while (cursor.next(line)) {
        const Parsed p = parse(text, line);
        if (p.kind == Parsed::Header) {
            // Leaving the matched section ends the walk, so a second section with the same name is
            // never visited.
            if (inSection)
                return;
            inSection = matches(p.name);
        } else if (inSection && p.kind == Parsed::KeyLine && onKey(p)) {
            return;
        }
    }
}

}  // namespace

QByteArray read(const QByteArray& content, const QByteArray& section, const QByteArray& key,
                const QByteArray& def, int bufferSize)
{
    QByteArray result = def;
    const QByteArrayView wantSection = trimmed(section);
    const QByteArrayView wantKey = trimmed(key);
    walkFirstSection(
        content, [&](QByteArrayView name) { return sameName(name, wantSection); },
        [&](const Parsed& p) {
            if (!sameName(p.name, wantKey))
                return false;
            // Returning true stops the walk at the first line of the key, so later duplicates are
            // never seen.
            result = unquoted(p.value).toByteArray();
            return true;
        });
    // A non-positive size gives empty even where def would apply. With bufferSize 5000, at most
    // 4999 bytes are kept.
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
    // The checks run on the names as passed. A key holding "=", or starting with "[" or ";", would
    // read back as a different key, a header or a comment, so write returns nullopt instead.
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
            // The old value is every byte after the "=", blanks included. So "GLD= 500 " set to
            // "500" does not compare equal and becomes "GLD=500".
            const qsizetype oldLength = line.end - p.valueBegin;
            // Giving back the input itself lets the caller see that nothing differs.
            if (QByteArrayView(content.constData() + p.valueBegin, oldLength) == value)
                return content;
            QByteArray out = content;
            out.replace(p.valueBegin, oldLength, value);
            return out;
        }
        // This also runs for the matching header, so a key added to an empty section goes straight
        // after the header. Comment lines count as filled.
        if (inSection && !trimmed(QByteArrayView(content.constData() + line.begin, line.end - line.begin)).isEmpty())
            lastFilled = line;
    }

    QByteArray out = content;
    if (inSection) {
        // Blank lines at the end of the section stay after the new key: "[S]\r\nA=1\r\n\r\n[T]"
        // gets "B=v\r\n" before the blank line.
        if (lastFilled.next == lastFilled.end)   // last line of the file, no line end
            out.insert(lastFilled.end, "\r\n" + newLine);
        else
            out.insert(lastFilled.next, newLine);
        return out;
    }
    // A last line that lacks a line end gets one, so the new header starts its own line. An empty
    // text gets no leading line end.
    if (!out.isEmpty() && !out.endsWith('\n') && !out.endsWith('\r'))
        out += "\r\n";
    out += '[' + section + "]\r\n" + newLine;
    return out;
}

SectionIndex::SectionIndex(QByteArray content) : m_content(std::move(content))
{
    // Only a "[" that opens a line (after blanks) can start a header, so the
    // scan jumps from one "[" to the next instead of walking every line.
    const char* data = m_content.constData();
    const qsizetype size = m_content.size();
    m_spans.reserve(size_t(size / 64) + 16);   // room for sections of a few short lines
    qsizetype from = 0;
    while (from < size) {
        // Every "[" is a candidate; the checks below drop any that is not first on its line after
        // blanks, such as the one in "x=[1]".
        const void* hit = std::memchr(data + from, '[', size_t(size - from));
        if (!hit)
            break;
        const qsizetype bracket = static_cast<const char*>(hit) - data;
        from = bracket + 1;
        qsizetype begin = bracket;
        while (begin > 0 && isBlank(data[begin - 1]))
            --begin;
        if (begin > 0 && data[begin - 1] != '\n' && data[begin - 1] != '\r')
            continue;
        qsizetype end = bracket;
        while (end < size && data[end] != '\n' && data[end] != '\r')
            ++end;
        const Parsed p = parse(m_content, Line{begin, end, end});
        if (p.kind != Parsed::Header)
            continue;
        // A span runs from its header's line start to the next header's, so it holds the header,
        // its lines and any trailing blank lines. The last span runs to the end of the content.
        if (!m_spans.empty())
            m_spans.back().end = begin;
        m_spans.push_back({p.name, nameHash(p.name), begin, size});
        // Resuming at the line end skips any other "[" on the header line.
        from = end;
    }
    if (m_spans.capacity() > 2 * m_spans.size())
        m_spans.shrink_to_fit();

    // Capacity is a power of two, at least 16 and at least twice the section count. The mask
    // therefore picks a slot, and some slot always stays empty to end each probe. For example, 20
    // sections give 64 slots.
    size_t capacity = 16;
    while (capacity < 2 * m_spans.size())
        capacity *= 2;
    m_slots.assign(capacity, -1);
    for (int i = 0; i < int(m_spans.size()); ++i) {
        const Span& span = m_spans[i];
        size_t s = span.hash & (capacity - 1);
        while (m_slots[s] >= 0 && !sameSpanName(m_spans[m_slots[s]], span.hash, span.name))
            s = (s + 1) & (capacity - 1);
        if (m_slots[s] < 0)   // a later section of the same name is never read
            m_slots[s] = i;
    }
}

bool SectionIndex::sameSpanName(const Span& span, size_t hash, QByteArrayView name)
{
    return span.hash == hash && sameName(span.name, name);
}

const SectionIndex::Span* SectionIndex::find(QByteArrayView name) const
{
    const size_t hash = nameHash(name);
    // The constructor leaves at least 16 slots, so the mask is never built from an empty table.
    const size_t mask = m_slots.size() - 1;
    for (size_t s = hash & mask; m_slots[s] >= 0; s = (s + 1) & mask)
        if (sameSpanName(m_spans[m_slots[s]], hash, name))
            return &m_spans[m_slots[s]];
    return nullptr;
}

QByteArray SectionIndex::section(const QByteArray& name) const
{
    const Span* span = find(trimmed(name));
    if (!span)
        return {};
    // fromRawData does not copy, so the returned array points into the index's content and must
    // not outlive the index.
    return QByteArray::fromRawData(m_content.constData() + span->begin, span->end - span->begin);
}

QByteArray SectionIndex::read(const QByteArray& section, const QByteArray& key, const QByteArray& def,
                              int bufferSize) const
{
    // The slice starts with the section's own header, so read matches that header again. A missing
    // section gives an empty slice, and read then returns def.
    return profile::read(this->section(section), section, key, def, bufferSize);
}

SectionValues::SectionValues(const QByteArray& sectionLines)
{
    // The first header met is accepted whatever its name, so the bytes should start at a header.
    // Without a header, no entries are kept.
    walkFirstSection(
        sectionLines, [](QByteArrayView) { return true; },
        [this](const Parsed& p) {
            // Names and values are views into sectionLines, which must outlive this object.
            // Duplicate keys are kept in file order.
            m_entries.emplace_back(p.name, unquoted(p.value));
            return false;
        });
}

// An empty view comes back both for a missing key and for a non-positive size. The first entry
// with the name wins.
QByteArrayView SectionValues::value(QByteArrayView key, int bufferSize) const
{
    if (bufferSize <= 0)
        return {};
    const QByteArrayView wanted = trimmed(key);
    for (const auto& [name, value] : m_entries)
        if (sameName(name, wanted))
            return value.first(std::min<qsizetype>(value.size(), bufferSize - 1));
    return {};
}

}  // namespace profile
