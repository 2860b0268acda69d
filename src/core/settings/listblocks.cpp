/*
 * Reads the two list blocks with one ItemReader per look-up, each starting at the text's
 * beginning. skipTo passes items until it meets a marker, and collectToEnd gathers items up to
 * "[END]". A marker is therefore found at its first occurrence anywhere in the text.
 */
#include "settings/listblocks.h"

namespace settings {

bool ItemReader::next(QByteArray& item)
{
    const qsizetype size = m_text.size();
    // A trailing comma still yields one more item: after "a," the reader gives "a" and then "".
    if (m_pos >= size && !m_afterComma)
        return false;
    m_afterComma = false;
    const char* data = m_text.constData();
    item.clear();
    bool quoted = false;
    qsizetype lastKept = -1;   // end of the item without trailing blanks
    while (m_pos < size) {
        const char c = data[m_pos];
        if (c == '\r' || c == '\n') {
            // A CR LF pair is taken as one line end, so it gives no extra empty item.
            m_pos += (c == '\r' && m_pos + 1 < size && data[m_pos + 1] == '\n') ? 2 : 1;
            break;
        }
        ++m_pos;
        if (c == '"') {
            quoted = !quoted;
            // Quote marks move lastKept, so blanks before a closing quote survive: ` "a " ` gives
            // "a ".
            lastKept = item.size();
            continue;
        }
        if (c == ',' && !quoted) {
            m_afterComma = true;
            break;
        }
        if ((c == ' ' || c == '\t') && !quoted) {
            // Leading unquoted blanks are dropped; inner ones are kept, and trailing ones are cut
            // by the truncate below.
            if (!item.isEmpty() || lastKept >= 0)
                item.append(c);
            continue;
        }
        item.append(c);
        lastKept = item.size();
    }
    item.truncate(lastKept < 0 ? 0 : lastKept);
    return true;
}

namespace {

// Reads items until one equals the marker (the comparison starts with the
// next item read).
bool skipTo(ItemReader& reader, const QByteArray& marker)
{
    QByteArray item;
    while (reader.next(item))
        if (item == marker)
            return true;
    return false;
}

bool collectToEnd(ItemReader& reader, ListBlock& block)
{
    QByteArray item;
    while (reader.next(item)) {
        if (item == "[END]")
            return true;
        block.items.append(item);
    }
    return false;
}

}  // namespace

ListBlock readSectionList(const QByteArray& text)
{
    ListBlock block;
    ItemReader reader(text);
    // All three must hold, and items gathered before a missing "[END]" stay in block.items.
    block.ok = skipTo(reader, "[CHRProto1]") && collectToEnd(reader, block) && !block.items.isEmpty();
    return block;
}

ListBlock readKeyList(const QByteArray& text, const QByteArray& section)
{
    ListBlock block;
    ItemReader reader(text);
    const QByteArray header = '[' + section + ']';
    if (!skipTo(reader, "[CHRProto2]"))
        return block;
    // The "[CHRProto2]" item itself is the first compared with the header.
    if (header != "[CHRProto2]" && !skipTo(reader, header))
        return block;
    block.ok = collectToEnd(reader, block) && !block.items.isEmpty();
    return block;
}

}  // namespace settings
