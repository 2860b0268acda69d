/*
 * Parses a search text into a condition and tests values against it. A leading >, <, = or ! makes
 * a numeric comparison whose operand readNumber takes from the rest; any other text is kept for a
 * containment test. readNumber reads a decimal with optional sign, point and exponent, or &H and
 * &O whole numbers, skipping blanks, tabs and line feeds anywhere, and gives 0 where it finds no
 * digits.
 */
#include "search/condition.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <string>

namespace search {
namespace {

// The characters of a text with blanks, tabs and line feeds left out,
// one at a time; 0 past the end.
class Reader {
public:
    explicit Reader(QStringView text) : m_text(text) { skip(); }
    char16_t peek() const { return m_pos < m_text.size() ? m_text[m_pos].unicode() : u'\0'; }
    void next()
    {
        ++m_pos;
        skip();
    }

private:
    void skip()
    {
        while (m_pos < m_text.size()) {
            const char16_t c = m_text[m_pos].unicode();
            if (c != u' ' && c != u'\t' && c != u'\n')
                break;
            ++m_pos;
        }
    }

    QStringView m_text;
    qsizetype m_pos = 0;
};

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

int digitIn(char16_t c, int base)
{
    // Starting at base makes any non-digit give -1; '9' in base 8 gives 9, which is not below 8,
    // so -1 too.
    int d = base;
    if (isDigit(c))
        d = c - u'0';
    else if (c >= u'a' && c <= u'f')
        d = c - u'a' + 10;
    else if (c >= u'A' && c <= u'F')
        d = c - u'A' + 10;
    return d < base ? d : -1;
}

double readWhole(Reader& r, int base)
{
    double value = 0;
    // Stops at the first character that is not a digit of the base; no digits at all gives 0. For
    // "&H1F": 1, then 1*16+15 = 31.
    for (int d = digitIn(r.peek(), base); d >= 0; d = digitIn(r.peek(), base)) {
        value = value * base + d;
        r.next();
    }
    return value;
}

// The decimal form: digits, one point, an exponent.
double readDecimal(Reader& r)
{
    std::string text;   // in the form std::from_chars reads
    // The sign is kept out of text and applied at the end, since std::from_chars takes no leading
    // plus.
    bool negative = false;
    if (r.peek() == u'-' || r.peek() == u'+') {
        negative = r.peek() == u'-';
        r.next();
    }
    bool anyDigit = false;
    bool point = false;
    long long scale = 0;   // power of ten of the first significant digit, plus one
    bool significant = false;
    for (;; r.next()) {
        const char16_t c = r.peek();
        if (isDigit(c)) {
            anyDigit = true;
            // Digits before the point count once a nonzero one is seen, zeros after the point
            // count down until one is: "120" gives scale 3, "0.005" gives -2.
            significant = significant || c != u'0';
            if (!point && significant)
                ++scale;
            else if (point && !significant)
                --scale;
            text += char(c);
        } else if (c == u'.' && !point) {
            point = true;
            text += '.';
        } else {
            break;
        }
    }
    // A sign or point alone reads as 0, with the reader left where it stopped.
    if (!anyDigit)
        return 0;

    const char16_t e = r.peek();
    if (e == u'E' || e == u'e' || e == u'D' || e == u'd') {
        r.next();
        std::string exponent = "e";
        if (r.peek() == u'-' || r.peek() == u'+') {
            exponent += char(r.peek());
            r.next();
        }
        long long power = 0;
        const bool down = exponent.size() > 1 && exponent[1] == '-';
        for (; isDigit(r.peek()); r.next()) {
            exponent += char(r.peek());
            // Capped at a million so a long exponent cannot overflow power; scale only has to tell
            // very large from very small.
            power = std::min(power * 10 + (r.peek() - u'0'), 1000000LL);
        }
        // An exponent letter with no digits after it is left out of the text: "5E" and "5E-" both
        // read as 5.
        if (exponent.size() > 1 && isDigit(char16_t(exponent.back()))) {
            text += exponent;
            scale += down ? -power : power;
        }
    }

    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Out of range covers both overflow and underflow; the sign of scale tells which: "1e400" has
    // scale 401 and gives infinity, "1e-400" has scale -399 and gives 0.
    if (error == std::errc::result_out_of_range)
        value = scale > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    return negative ? -value : value;
}

}  // namespace

double readNumber(QStringView text)
{
    Reader r(text);
    // After '&' a letter other than H or O gives 0.
    if (r.peek() != u'&')
        return readDecimal(r);
    r.next();
    const char16_t kind = r.peek();
    r.next();
    if (kind == u'H' || kind == u'h')
        return readWhole(r, 16);
    if (kind == u'O' || kind == u'o')
        return readWhole(r, 8);
    return 0;
}

std::optional<Condition> parseCondition(const QString& sPutStr)
{
    Condition condition;
    qsizetype operandFrom = 1;
    // An empty text falls to the default branch and is kept as it is.
    switch (sPutStr.isEmpty() ? u'\0' : sPutStr.front().unicode()) {
    case u'>':
        condition.kind = Condition::Greater;
        break;
    case u'<':
        condition.kind = Condition::Less;
        break;
    case u'=':
        condition.kind = Condition::Equal;
        break;
    case u'!':
        // A lone "!" is no condition, and the caller gets nothing.
        if (sPutStr.size() < 2)
            return std::nullopt;
        condition.kind = Condition::NotEqual;
        // The dropped character may be one written with two code units.
        operandFrom = sPutStr.at(1).isHighSurrogate() && sPutStr.size() > 2 && sPutStr.at(2).isLowSurrogate() ? 3 : 2;
        break;
    default:
        condition.text = sPutStr;
        return condition;
    }
    condition.operand = readNumber(QStringView(sPutStr).sliced(operandFrom));
    return condition;
}

bool matches(const Condition& condition, const QString& value)
{
    switch (condition.kind) {
    case Condition::Greater:
        return readNumber(value) > condition.operand;
    case Condition::Less:
        return readNumber(value) < condition.operand;
    case Condition::Equal:
        return readNumber(value) == condition.operand;
    case Condition::NotEqual:
        return readNumber(value) != condition.operand;
    case Condition::Contains:
        break;
    }
    // Containment never matches an empty value, even with an empty search text.
    return !value.isEmpty() && value.contains(condition.text);
}

}  // namespace search
