// Profile read (directly and through a section index) and write on
// arbitrary text, names and values.
// Input: four bytes (buffer size, section, key and value lengths), the three
// names/values, then the file content.
#include "profile/profile.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

bool isLineBreak(char c) { return c == '\r' || c == '\n'; }

// What a read gives back for a stored value: blanks around it dropped, then
// one pair of matching quotes.
QByteArray asRead(const QByteArray& value)
{
    const auto notBlank = [](char c) { return c != ' ' && c != '\t'; };
    const auto first = std::find_if(value.begin(), value.end(), notBlank);
    const auto last = std::find_if(value.rbegin(), value.rend(), notBlank).base();
    QByteArray v = first < last ? QByteArray(first, last - first) : QByteArray();
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.mid(1, v.size() - 2);
    return v;
}

// Only one line may change: the bytes where the texts differ hold no line
// break of the old text.
void checkOneLineChanged(const QByteArray& before, const QByteArray& after)
{
    const qsizetype limit = std::min(before.size(), after.size());
    qsizetype prefix = 0;
    while (prefix < limit && before[prefix] == after[prefix])
        ++prefix;
    qsizetype suffix = 0;
    while (suffix < limit - prefix && before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    for (qsizetype i = prefix; i < before.size() - suffix; ++i)
        check(!isLineBreak(before[i]));
}

QByteArray take(const uint8_t*& data, size_t& size, size_t wanted)
{
    const size_t n = std::min(wanted, size);
    QByteArray out(reinterpret_cast<const char*>(data), qsizetype(n));
    data += n;
    size -= n;
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    const int bufferSize = data[0] - 8;   // includes zero and negative sizes
    const size_t sectionLength = data[1] % 32;
    const size_t keyLength = data[2] % 32;
    const size_t valueLength = data[3];
    data += 4;
    size -= 4;
    const QByteArray section = take(data, size, sectionLength);
    const QByteArray key = take(data, size, keyLength);
    const QByteArray value = take(data, size, valueLength);
    const QByteArray content = take(data, size, size);

    // A read gives the default or a piece of the text, cut to the buffer.
    const QByteArray def = "\x01<default>\x01";
    const QByteArray got = profile::read(content, section, key, def, bufferSize);
    check(got.size() <= std::max(0, bufferSize - 1));
    check(def.startsWith(got) || content.contains(got));
    // An index of the text finds for many names at once what a search for
    // each finds, and a read of the section found gives the same value.
    const std::vector<QByteArray> names{section, key, value, section.toUpper()};
    const std::vector<QByteArray> sections = profile::SectionIndex(content).sections(names);
    for (size_t i = 0; i < names.size(); ++i)
        check(sections[i] == profile::firstSection(content, names[i]));
    check(profile::read(sections[0], section, key, def, bufferSize) == got);

    const auto written = profile::write(content, section, key, value);
    if (!written)
        return 0;
    const int wide = int(written->size()) + 2;
    check(profile::read(*written, section, key, def, wide) == asRead(value));
    checkOneLineChanged(content, *written);
    // Storing the same value again changes nothing.
    check(profile::write(*written, section, key, value) == *written);
    return 0;
}
