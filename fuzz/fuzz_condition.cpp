// The condition an operator types, read from arbitrary text.
// Input: one byte (its low bit: the rest is UTF-16 instead of UTF-8), then
// the condition.
#include "search/condition.h"

#include <QString>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

bool sameMeaning(const search::Condition& a, const search::Condition& b)
{
    if (a.kind != b.kind)
        return false;
    if (a.kind == search::Condition::Contains)
        return a.text == b.text && a.textBytes == b.textBytes && a.textFits == b.textFits;
    return a.operand == b.operand;
}

// Written out, a condition reads back as accepted, to the same meaning.
void checkReadsBack(const search::Condition& condition)
{
    const search::TypedCondition again = search::readCondition(search::conditionText(condition));
    check(again.reading == search::TypedCondition::Accepted);
    check(sameMeaning(again.condition, condition));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    QString typed;
    if (data[0] & 1) {   // any code units, lone surrogates and nulls too
        for (size_t i = 1; i + 1 < size; i += 2)
            typed += QChar(char16_t(data[i] | data[i + 1] << 8));
    } else {
        typed = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    }

    const search::TypedCondition read = search::readCondition(typed);
    check(bool(search::parseCondition(typed)) == (read.reading == search::TypedCondition::Accepted));
    switch (read.reading) {
    case search::TypedCondition::LoneBang:
        check(typed == QLatin1String("!"));
        break;
    case search::TypedCondition::Accepted:
        checkReadsBack(read.condition);
        if (read.condition.kind == search::Condition::Contains) {
            check(read.condition.text == typed);
        } else {
            check(!std::isnan(read.condition.operand));
            // Read whole: anything that cannot go on a number, put after
            // it, makes the condition refused.
            check(search::readCondition(typed + QLatin1Char('x')).reading == search::TypedCondition::NotWhole);
        }
        break;
    case search::TypedCondition::NoNumber:
    case search::TypedCondition::NotWhole:
        // What it would have been taken for is a condition of its own.
        check(read.condition.kind != search::Condition::Contains);
        checkReadsBack(read.condition);
        break;
    }
    return 0;
}
