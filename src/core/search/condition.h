#pragma once
// The content-search condition: a leading ">", "<", "=" or "!" makes a
// numeric test, anything else looks for the text inside the value.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

namespace search {

// The number at the start of a text, as the tool has always read numbers
// typed by operators: blanks, tabs and line feeds are skipped anywhere;
// then an optional sign, digits with at most one ".", and an optional
// exponent led by E, e, D or d; or "&H" / "&O" and a hexadecimal or octal
// whole number. Reading stops at the first character that cannot go on
// (so "," ends it); no number at all reads as 0. Too large a number reads
// as an infinity of its sign.
double readNumber(QStringView text);
// The same on a value's Windows-1252 bytes, which give the same number.
double readNumber(QByteArrayView bytes);

struct Condition {
    enum Kind { Greater, Less, Equal, NotEqual, Contains };
    Kind kind = Contains;
    double operand = 0;   // numeric tests
    QString text;         // the contains test
    // The text in Windows-1252, for values tested as the files hold them;
    // no value holds a text with a character Windows-1252 lacks.
    QByteArray textBytes;
    bool textFits = true;
};

// The condition typed in the search box. "!" drops the character after it
// too (it is typed as "!="); "!" alone has nothing to drop and is no
// condition at all (nullopt).
std::optional<Condition> parseCondition(const QString& sPutStr);

// Contains is exact (case and accents count) and never holds for an empty
// value; an empty search text is inside every other value.
bool matches(const Condition& condition, const QString& value);
// The same answer on the value's Windows-1252 bytes, with no text made.
bool matches(const Condition& condition, QByteArrayView value);

}  // namespace search
