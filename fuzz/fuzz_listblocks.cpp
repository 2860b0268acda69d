// The settings file's list blocks on arbitrary text.
// Input: one byte (length of the section name), the name, then the text.
#include "settings/listblocks.h"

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const size_t nameLength = std::min<size_t>(data[0] % 32, size - 1);
    const QByteArray section(reinterpret_cast<const char*>(data + 1), qsizetype(nameLength));
    const QByteArray text(reinterpret_cast<const char*>(data + 1 + nameLength), qsizetype(size - 1 - nameLength));

    // Every item but a last empty one after a comma takes at least one byte,
    // so the reader ends; no item is longer than the text.
    settings::ItemReader reader(text);
    QByteArray item;
    qsizetype items = 0;
    while (reader.next(item)) {
        ++items;
        check(items <= text.size() + 1);
        check(item.size() <= text.size());
    }
    check(!reader.next(item));   // stays at its end

    const settings::ListBlock sections = settings::readSectionList(text);
    check(!sections.ok || !sections.items.isEmpty());
    const settings::ListBlock keys = settings::readKeyList(text, section);
    check(!keys.ok || !keys.items.isEmpty());
    check(keys.items.size() <= items && sections.items.size() <= items);
    return 0;
}
