#include "search/condition.h"

#include "platform/cp1252.h"

#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>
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
    bool atEnd() const { return m_pos >= m_text.size(); }
    char16_t peek() const { return atEnd() ? u'\0' : at(m_pos); }
    void next()
    {
        ++m_pos;
        skip();
    }
    // Where the reading is, to come back to when what follows is no part
    // of the number.
    qsizetype mark() const { return m_pos; }
    void backTo(qsizetype mark) { m_pos = mark; }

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

// A number read from the start of a text; `whole` when it had digits and
// nothing but blanks after them.
struct Number {
    double value = 0;
    bool whole = false;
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
Number readWhole(Reader& r, int base)
{
    double value = 0;
    bool anyDigit = false;
    for (int d = digitIn(r.peek(), base); d >= 0; d = digitIn(r.peek(), base)) {
        value = value * base + d;
        anyDigit = true;
        r.next();
    }
    return {value, anyDigit && r.atEnd()};
}

// The decimal form: digits, one point, an exponent.
template <typename Reader>
Number readDecimal(Reader& r)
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
        return {};

    const char16_t e = r.peek();
    if (e == u'E' || e == u'e' || e == u'D' || e == u'd') {
        const qsizetype beforeExponent = r.mark();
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
        } else {
            r.backTo(beforeExponent);   // no exponent: the letter is left unread
        }
    }

    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc::result_out_of_range)
        value = scale > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    return {negative ? -value : value, r.atEnd()};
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
Number readNumberIn(View text)
{
    if constexpr (std::is_same_v<View, QByteArrayView>) {
        if (const std::optional<double> whole = plainWhole(text))
            return {*whole, true};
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
    return {};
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
    case Condition::GreaterOrEqual:
        return value >= condition.operand;
    case Condition::LessOrEqual:
        return value <= condition.operand;
    case Condition::Contains:
        break;
    }
    return false;
}

}  // namespace

double readNumber(QStringView text)
{
    return readNumberIn(text).value;
}

double readNumber(QByteArrayView bytes)
{
    return readNumberIn(bytes).value;
}

std::optional<double> wholeNumber(QByteArrayView bytes)
{
    const Number number = readNumberIn(bytes);
    if (!number.whole || !std::isfinite(number.value))
        return std::nullopt;
    return number.value;
}

TypedCondition readCondition(const QString& typed)
{
    TypedCondition read;
    Condition& condition = read.condition;
    const QStringView text(typed);
    const char16_t first = text.isEmpty() ? u'\0' : text[0].unicode();
    const char16_t second = text.size() < 2 ? u'\0' : text[1].unicode();
    qsizetype signSize = 1;
    bool bangAlone = false;   // "!" before a character other than "="
    if ((first == u'>' || first == u'<') && (second == u'=' || (first == u'<' && second == u'>'))) {
        condition.kind = first == u'>' ? Condition::GreaterOrEqual
                       : second == u'=' ? Condition::LessOrEqual
                                        : Condition::NotEqual;
        signSize = 2;
    } else if (first == u'>' || first == u'<' || first == u'=') {
        condition.kind = first == u'>' ? Condition::Greater : first == u'<' ? Condition::Less : Condition::Equal;
    } else if (first == u'!') {
        if (text.size() < 2) {
            read.reading = TypedCondition::LoneBang;
            return read;
        }
        condition.kind = Condition::NotEqual;
        // Read as "!=" whatever the character after "!" is, which may be
        // one written with two code units.
        bangAlone = text[1] != u'=';
        signSize = text[1].isHighSurrogate() && text.size() > 2 && text[2].isLowSurrogate() ? 3 : 2;
    } else {
        condition.text = typed;
        condition.textBytes = platform::cp1252::encode(typed, &condition.textFits);
        return read;
    }
    const QStringView operand = text.sliced(signSize);
    const Number number = readNumberIn(operand);
    condition.operand = number.value;
    if (bangAlone || (!number.whole && !Reader<QStringView>(operand).atEnd()))
        read.reading = TypedCondition::NotWhole;
    else if (!number.whole)
        read.reading = TypedCondition::NoNumber;
    return read;
}

std::optional<Condition> parseCondition(const QString& typed)
{
    TypedCondition read = readCondition(typed);
    if (read.reading != TypedCondition::Accepted)
        return std::nullopt;
    return std::move(read.condition);
}

QString comparisonSign(Condition::Kind kind)
{
    switch (kind) {
    case Condition::Greater:
        return QStringLiteral(">");
    case Condition::Less:
        return QStringLiteral("<");
    case Condition::Equal:
        return QStringLiteral("=");
    case Condition::NotEqual:
        return QStringLiteral("!=");
    case Condition::GreaterOrEqual:
        return QStringLiteral(">=");
    case Condition::LessOrEqual:
        return QStringLiteral("<=");
    case Condition::Contains:
        break;
    }
    return {};
}

QString conditionText(const Condition& condition)
{
    if (condition.kind == Condition::Contains)
        return condition.text;
    const double operand = condition.operand;
    QString number;
    if (std::isinf(operand))   // what readNumber makes of a number too large
        number = operand < 0 ? QStringLiteral("-1e999") : QStringLiteral("1e999");
    else if (operand != 0 && (std::abs(operand) >= 1e16 || std::abs(operand) < 1e-6))
        number = QString::number(operand, 'g', QLocale::FloatingPointShortest);
    else   // plain digits, as an operator writes them
        number = QString::number(operand, 'f', QLocale::FloatingPointShortest);
    return comparisonSign(condition.kind) + u' ' + number;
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
