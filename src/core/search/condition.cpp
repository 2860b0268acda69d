#include "search/condition.h"

#include "platform/cp1252.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <optional>
#include <string>
#include <type_traits>

namespace search {
namespace {

// The characters of a text with blanks, tabs and line feeds left out,
// one at a time; 0 past the end. A Windows-1252 byte reads as its Latin-1
// character: the bytes that differ are none that a number is made of.
template <typename View>
class Reader {
public:
    explicit Reader(View text) : m_text(text) { skip(); }
    char16_t peek() const { return m_pos < m_text.size() ? at(m_pos) : u'\0'; }
    void next()
    {
        ++m_pos;
        skip();
    }

private:
    char16_t at(qsizetype i) const
    {
        if constexpr (std::is_same_v<View, QStringView>)
            return m_text[i].unicode();
        else
            return char16_t(uchar(m_text[i]));
    }

    void skip()
    {
        while (m_pos < m_text.size()) {
            const char16_t c = at(m_pos);
            if (c != u' ' && c != u'\t' && c != u'\n')
                break;
            ++m_pos;
        }
    }

    View m_text;
    qsizetype m_pos = 0;
};

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

int digitIn(char16_t c, int base)
{
    int d = base;
    if (isDigit(c))
        d = c - u'0';
    else if (c >= u'a' && c <= u'f')
        d = c - u'a' + 10;
    else if (c >= u'A' && c <= u'F')
        d = c - u'A' + 10;
    return d < base ? d : -1;
}

template <typename Reader>
double readWhole(Reader& r, int base)
{
    double value = 0;
    for (int d = digitIn(r.peek(), base); d >= 0; d = digitIn(r.peek(), base)) {
        value = value * base + d;
        r.next();
    }
    return value;
}

// The decimal form: digits, one point, an exponent.
template <typename Reader>
double readDecimal(Reader& r)
{
    std::string text;   // in the form std::from_chars reads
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
            power = std::min(power * 10 + (r.peek() - u'0'), 1000000LL);
        }
        if (exponent.size() > 1 && isDigit(char16_t(exponent.back()))) {
            text += exponent;
            scale += down ? -power : power;
        }
    }

    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc::result_out_of_range)
        value = scale > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    return negative ? -value : value;
}

// Nearly every value in a character file is a plain whole number: read
// without the general reader, with the same result.
std::optional<double> plainWhole(QByteArrayView bytes)
{
    const bool negative = !bytes.isEmpty() && bytes.front() == '-';
    const QByteArrayView digits = bytes.sliced(negative ? 1 : 0);
    if (digits.isEmpty() || digits.size() > 15)   // below 10^15 every whole number is exact
        return std::nullopt;
    qint64 value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return double(negative ? -value : value);
}

template <typename View>
double readNumberIn(View text)
{
    if constexpr (std::is_same_v<View, QByteArrayView>) {
        if (const std::optional<double> whole = plainWhole(text))
            return *whole;
    }
    Reader<View> r(text);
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

bool holds(const Condition& condition, double value)
{
    switch (condition.kind) {
    case Condition::Greater:
        return value > condition.operand;
    case Condition::Less:
        return value < condition.operand;
    case Condition::Equal:
        return value == condition.operand;
    case Condition::NotEqual:
        return value != condition.operand;
    case Condition::Contains:
        break;
    }
    return false;
}

}  // namespace

double readNumber(QStringView text)
{
    return readNumberIn(text);
}

double readNumber(QByteArrayView bytes)
{
    return readNumberIn(bytes);
}

std::optional<Condition> parseCondition(const QString& sPutStr)
{
    Condition condition;
    qsizetype operandFrom = 1;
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
        if (sPutStr.size() < 2)
            return std::nullopt;
        condition.kind = Condition::NotEqual;
        // The dropped character may be one written with two code units.
        operandFrom = sPutStr.at(1).isHighSurrogate() && sPutStr.size() > 2 && sPutStr.at(2).isLowSurrogate() ? 3 : 2;
        break;
    default:
        condition.text = sPutStr;
        condition.textBytes = cp1252::encode(sPutStr, &condition.textFits);
        return condition;
    }
    condition.operand = readNumber(QStringView(sPutStr).sliced(operandFrom));
    return condition;
}

bool matches(const Condition& condition, const QString& value)
{
    if (condition.kind != Condition::Contains)
        return holds(condition, readNumber(value));
    return !value.isEmpty() && value.contains(condition.text);
}

bool matches(const Condition& condition, QByteArrayView value)
{
    if (condition.kind != Condition::Contains)
        return holds(condition, readNumber(value));
    // Each byte is one character and no two bytes the same one, so the
    // text is inside the value where its bytes are inside the value's.
    return !value.isEmpty() && condition.textFits && value.contains(condition.textBytes);
}

}  // namespace search
