#include "profile/profile.h"

#include <QtEndian>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <utility>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace profile {
namespace {

struct Line {
    qsizetype begin;    // first byte of the line
    qsizetype end;      // one past its last byte, line end excluded
    qsizetype next;     // first byte of the following line
};

// The offset of the first CR or LF at or after `from`, or `size`: sixteen
// bytes at a time, as a search of every key walks each line of a section.
Q_ALWAYS_INLINE qsizetype lineEndFrom(const char* data, qsizetype from, qsizetype size)
{
#if defined(__SSE2__) || defined(_M_X64)
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    for (; from + 16 <= size; from += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + from));
        const __m128i ends = _mm_or_si128(_mm_cmpeq_epi8(block, lf), _mm_cmpeq_epi8(block, cr));
        if (const unsigned mask = unsigned(_mm_movemask_epi8(ends)))
            return from + std::countr_zero(mask);
    }
#endif
    while (from < size && data[from] != '\n' && data[from] != '\r')
        ++from;
    return from;
}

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
        const qsizetype e = lineEndFrom(data, m_pos, size);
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

bool isLineEnd(char c) { return c == '\n' || c == '\r'; }

// Names are hashed eight bytes at a time, as little-endian words. "| 0x20"
// folds ASCII case; that it also folds a few other bytes together only costs
// a name compare now and then.
quint64 hashWord(quint64 h, quint64 word) { return (h ^ (word | 0x2020202020202020ull)) * 0x9E3779B97F4A7C15ull; }

quint32 hashEnd(quint64 h)
{
    h ^= h >> 33;   // the high bits, which every byte reaches, into the low ones
    h *= 0xFF51AFD7ED558CCDull;
    return quint32(h ^ (h >> 33));
}

quint32 nameHash(QByteArrayView name)
{
    quint64 h = quint64(name.size());
    for (qsizetype i = 0; i < name.size(); i += 8) {
        uchar word[8] = {};
        std::memcpy(word, name.data() + i, size_t(std::min<qsizetype>(8, name.size() - i)));
        h = hashWord(h, qFromLittleEndian<quint64>(word));
    }
    return hashEnd(h);
}

// The top bit of each byte of `word` that is "]" or below "!" (a blank, a
// line end, a control byte). Only the lowest bit set is sure: a byte above
// it may be flagged wrongly.
quint64 stopBytes(quint64 word)
{
    constexpr quint64 ones = 0x0101010101010101ull;
    const quint64 close = word ^ (ones * ']');
    return (((close - ones) & ~close) | ((word - ones * '!') & ~word)) & (ones * 0x80);
}

// Nearly every header is "[name]" ending its line, the name short and free
// of blanks: such a header is read from the 16 bytes after its "[" without
// a loop or the generic rules. Gives the name's length and sets its hash,
// or gives -1 for any other shape.
Q_ALWAYS_INLINE qsizetype quickHeader(const char* data, qsizetype bracket, qsizetype size, quint32& hash)
{
    if (size - bracket < 18)   // the 16 bytes, the "]" and the line end after it
        return -1;
    const auto low = qFromLittleEndian<quint64>(data + bracket + 1);
    const auto high = qFromLittleEndian<quint64>(data + bracket + 9);
    const quint64 stopLow = stopBytes(low);
    const quint64 stopHigh = stopBytes(high);
    const int length = stopLow ? std::countr_zero(stopLow) / 8 : stopHigh ? 8 + std::countr_zero(stopHigh) / 8 : 16;
    const qsizetype close = bracket + 1 + length;
    if (length == 16 || data[close] != ']' || !isLineEnd(data[close + 1]))
        return -1;
    quint64 h = quint64(length);
    if (length > 0)
        h = hashWord(h, length >= 8 ? low : low & ((1ull << (8 * length)) - 1));
    if (length > 8)
        h = hashWord(h, high & ((1ull << (8 * (length - 8))) - 1));
    hash = hashEnd(h);
    return length;
}

// The offset of the first `c` at or after `from`, or -1. Sections are short,
// so the hits are close together: sixteen bytes at a time inline beat a
// library call per hit.
Q_ALWAYS_INLINE qsizetype findByte(const char* data, qsizetype from, qsizetype size, char c)
{
#if defined(__SSE2__) || defined(_M_X64)
    const __m128i wanted = _mm_set1_epi8(c);
    for (; from + 16 <= size; from += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + from));
        if (const unsigned mask = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(block, wanted))))
            return from + std::countr_zero(mask);
    }
#endif
    const void* hit = std::memchr(data + from, c, size_t(size - from));
    return hit ? static_cast<const char*>(hit) - data : -1;
}

}  // namespace

bool sameName(QByteArrayView a, QByteArrayView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (asciiLower(a[i]) != asciiLower(b[i]))
            return false;
    return true;
}

namespace {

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
    if (t.isEmpty() || isComment(t))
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
            if (inSection)
                return;
            inSection = matches(p.name);
        } else if (inSection && p.kind == Parsed::KeyLine && onKey(p)) {
            return;
        }
    }
}

// A section header found in a text: where its line begins, its name, and
// the name's hash.
struct HeaderAt {
    qsizetype begin;
    qsizetype nameBegin;
    qsizetype nameSize;
    quint32 hash;
};

// Hands every section header of the text to `onHeader`, in order, until it
// returns true. Only a "[" that opens a line (after blanks) can start a
// header, so the scan jumps from one "[" to the next instead of walking
// every line.
template <typename OnHeader>
void forEachHeader(const QByteArray& text, OnHeader onHeader)
{
    const char* data = text.constData();
    const qsizetype size = text.size();
    qsizetype from = 0;
    while (from < size) {
        const qsizetype bracket = findByte(data, from, size, '[');
        if (bracket < 0)
            break;
        // The next search starts just past this "[", so that it need not wait
        // for this header's checks; a later "[" on the line opens no header.
        from = bracket + 1;
        qsizetype begin = bracket;
        while (begin > 0 && isBlank(data[begin - 1]))
            --begin;
        if (begin > 0 && !isLineEnd(data[begin - 1]))
            continue;
        quint32 hash = 0;
        qsizetype nameBegin = bracket + 1;
        qsizetype nameSize = quickHeader(data, bracket, size, hash);
        if (nameSize < 0) {
            qsizetype end = bracket;
            while (end < size && !isLineEnd(data[end]))
                ++end;
            const Parsed p = parse(text, Line{begin, end, end});
            if (p.kind != Parsed::Header)
                continue;
            nameBegin = p.name.data() - data;
            nameSize = p.name.size();
            hash = nameHash(p.name);
        }
        if (onHeader(HeaderAt{begin, nameBegin, nameSize, hash}))
            return;
    }
}

}  // namespace

bool isComment(QByteArrayView line)
{
    const QByteArrayView t = trimmed(line);
    return !t.isEmpty() && t[0] == ';';
}

namespace {
// The line of the key that read() reads: its first line in the first section of that name.
std::optional<Parsed> firstKeyLine(const QByteArray& content, QByteArrayView section, QByteArrayView key)
{
    std::optional<Parsed> found;
    const QByteArrayView wantSection = trimmed(section);
    const QByteArrayView wantKey = trimmed(key);
    walkFirstSection(
        content, [&](QByteArrayView name) { return sameName(name, wantSection); },
        [&](const Parsed& p) {
            if (!sameName(p.name, wantKey))
                return false;
            found = p;
            return true;
        });
    return found;
}
}  // namespace

std::optional<QByteArrayView> findValue(const QByteArray& content, QByteArrayView section, QByteArrayView key)
{
    const auto found = firstKeyLine(content, section, key);
    if (!found)
        return std::nullopt;
    return unquoted(found->value);
}

std::optional<qsizetype> keyLine(const QByteArray& content, QByteArrayView section, QByteArrayView key)
{
    const auto found = firstKeyLine(content, section, key);
    if (!found)
        return std::nullopt;
    // The lines that end before the key line's "=" are the lines above it.
    qsizetype number = 0;
    LineCursor cursor(content);
    Line line;
    while (cursor.next(line) && line.end < found->valueBegin)
        ++number;
    return number;
}

QByteArray read(const QByteArray& content, const QByteArray& section, const QByteArray& key,
                const QByteArray& def, int bufferSize)
{
    if (bufferSize <= 0)
        return {};
    const auto found = findValue(content, section, key);
    QByteArray result = found ? found->toByteArray() : def;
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

SectionIndex::SectionIndex(QByteArray content) : m_content(std::move(content))
{
    const size_t expected = size_t(m_content.size() / 64) + 16;   // sections of a few short lines
    m_spans.reserve(expected);
    m_hashes.reserve(expected);
    forEachHeader(m_content, [this](const HeaderAt& h) {
        m_spans.push_back({h.begin, h.nameBegin, h.nameSize});
        m_hashes.push_back(h.hash);
        return false;
    });
    if (m_spans.capacity() > 2 * m_spans.size()) {
        m_spans.shrink_to_fit();
        m_hashes.shrink_to_fit();
    }
}

std::vector<QByteArray> SectionIndex::sections(const std::vector<QByteArray>& names) const
{
    struct Wanted {
        QByteArrayView name;
        quint32 hash;
        qsizetype span;   // -1 until found
    };
    std::vector<Wanted> wanted;
    wanted.reserve(names.size());
    // A bit per hash value modulo 4096: nearly every header is passed over
    // on one bit test, however many names are asked for.
    std::array<quint64, 64> filter{};
    for (const QByteArray& name : names) {
        const QByteArrayView t = trimmed(name);
        const quint32 hash = nameHash(t);
        wanted.push_back({t, hash, -1});
        filter[(hash >> 6) & 63] |= 1ull << (hash & 63);
    }
    size_t left = wanted.size();
    for (size_t i = 0; i < m_hashes.size() && left > 0; ++i) {
        const quint32 hash = m_hashes[i];
        if (!((filter[(hash >> 6) & 63] >> (hash & 63)) & 1))
            continue;
        const QByteArrayView spanName(m_content.constData() + m_spans[i].nameBegin, m_spans[i].nameSize);
        for (Wanted& w : wanted) {
            if (w.span < 0 && w.hash == hash && sameName(spanName, w.name)) {
                w.span = qsizetype(i);
                --left;
            }
        }
    }
    std::vector<QByteArray> found;
    found.reserve(wanted.size());
    for (const Wanted& w : wanted)
        found.push_back(w.span < 0 ? QByteArray() : sectionAt(size_t(w.span)));
    return found;
}

QByteArray SectionIndex::sectionAt(size_t span) const
{
    const qsizetype begin = m_spans[span].begin;
    const qsizetype end = span + 1 < m_spans.size() ? m_spans[span + 1].begin : m_content.size();
    return QByteArray::fromRawData(m_content.constData() + begin, end - begin);
}

QByteArray firstSection(const QByteArray& content, const QByteArray& name)
{
    const QByteArrayView wanted = trimmed(name);
    const quint32 hash = nameHash(wanted);
    qsizetype begin = -1;
    qsizetype end = content.size();
    forEachHeader(content, [&](const HeaderAt& h) {
        if (begin >= 0) {
            end = h.begin;
            return true;
        }
        if (h.hash == hash && sameName(QByteArrayView(content.constData() + h.nameBegin, h.nameSize), wanted))
            begin = h.begin;
        return false;
    });
    return begin < 0 ? QByteArray() : QByteArray::fromRawData(content.constData() + begin, end - begin);
}

KeySet::KeySet(const std::vector<QByteArray>& keys)
{
    size_t tableSize = 8;
    while (tableSize < 2 * keys.size())
        tableSize *= 2;
    m_slots.assign(tableSize, -1);
    for (const QByteArray& key : keys) {
        const int k = int(m_keys.size());
        m_keys.emplace_back(trimmed(key).toByteArray());
        m_hashes.push_back(nameHash(m_keys.back()));
        size_t at = m_hashes.back() & (tableSize - 1);
        while (m_slots[at] >= 0 && !sameName(m_keys[size_t(m_slots[at])], m_keys.back()))
            at = (at + 1) & (tableSize - 1);
        if (m_slots[at] < 0) {
            m_slots[at] = k;
            ++m_names;
        }
        m_firstOfName.push_back(m_slots[at]);
    }
}

void KeySet::values(const QByteArray& sectionLines, int bufferSize, std::vector<QByteArrayView>& out) const
{
    out.assign(m_keys.size(), QByteArrayView());
    if (bufferSize <= 0 || m_names == 0)
        return;
    // Only the first key of each name is looked for; one given again takes its value after.
    std::vector<bool> found(m_keys.size(), false);
    int left = m_names;
    const size_t mask = m_slots.size() - 1;
    // Files of one server hold a section's keys in one order, most often
    // the list's: the key after the last one found is tried before the hash.
    size_t expected = 0;
    walkFirstSection(
        sectionLines, [](QByteArrayView) { return true; },
        [&](const Parsed& p) {
            int first = -1;
            if (expected < m_keys.size() && sameName(p.name, m_keys[expected])) {
                first = m_firstOfName[expected];
            } else {
                const quint32 hash = nameHash(p.name);
                size_t at = hash & mask;
                while (m_slots[at] >= 0
                       && (m_hashes[size_t(m_slots[at])] != hash || !sameName(p.name, m_keys[size_t(m_slots[at])])))
                    at = (at + 1) & mask;
                first = m_slots[at];
            }
            // A name's first line is its value.
            if (first < 0 || found[size_t(first)])
                return false;
            expected = size_t(first) + 1;
            const QByteArrayView value = unquoted(p.value);
            out[size_t(first)] = value.first(std::min<qsizetype>(value.size(), bufferSize - 1));
            found[size_t(first)] = true;
            return --left == 0;   // the rest of the section can hold no first line of a key
        });
    for (size_t k = 0; k < m_keys.size(); ++k)
        out[k] = out[size_t(m_firstOfName[k])];
}

}  // namespace profile
