#pragma once
// The content-search condition: a leading comparison makes a numeric test,
// anything else looks for the text inside the value.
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
// The number a value holds when it reads whole, as a condition's operand
// must (readCondition): digits there and nothing after them but blanks.
// Nothing for any other value ("", "57-1", "rico") and for one too large
// to be held (readNumber's infinity).
std::optional<double> wholeNumber(QByteArrayView bytes);

struct Condition {
    enum Kind { Greater, Less, Equal, NotEqual, GreaterOrEqual, LessOrEqual, Contains };
    Kind kind = Contains;
    double operand = 0;   // numeric tests
    QString text;         // the contains test
    // The text in Windows-1252, for values tested as the files hold them;
    // no value holds a text with a character Windows-1252 lacks.
    QByteArray textBytes;
    bool textFits = true;
};

// The condition typed in the search box, read once for the window and the
// command line. A leading ">", "<", "=", "!=", ">=", "<=" or "<>" (the
// same as "!=") makes a numeric test whose operand must be read whole by
// readNumber: digits present, nothing after them but blanks. A condition
// that would read a number other than the one typed ("<=5" once read as
// "< 0", "10.000.000" as 10) is refused, never guessed at. Anything else
// looks for the text, as typed, inside the value.
struct TypedCondition {
    enum Reading {
        Accepted,
        // "!" alone: no comparison at all. The window runs it and fails at
        // the first key tested; the command line refuses it.
        LoneBang,
        // A comparison with nothing after it but blanks.
        NoNumber,
        // The operand is not one number, or "!" is not followed by "=".
        NotWhole,
    };
    Reading reading = Accepted;
    // Accepted: what the condition means. NoNumber, NotWhole: what it would
    // mean if the number stopped where readNumber stops, and "!" dropped the
    // character after it whatever it is, for telling the operator.
    Condition condition;
};
TypedCondition readCondition(const QString& typed);

// The accepted condition; nothing for one readCondition does not accept.
std::optional<Condition> parseCondition(const QString& typed);

// The sign of a numeric test: ">", "<", "=", "!=", ">=", "<="; empty for
// contains.
QString comparisonSign(Condition::Kind kind);
// A condition written out so that readCondition reads it back to the same
// meaning: "> 10", ">= 0.5", or the contained text as it is.
QString conditionText(const Condition& condition);

// Contains is exact (case and accents count) and never holds for an empty
// value; an empty search text is inside every other value.
bool matches(const Condition& condition, const QString& value);
// The same answer on the value's Windows-1252 bytes, with no text made.
bool matches(const Condition& condition, QByteArrayView value);

}  // namespace search
