#pragma once
// The settings file's two list blocks, read item by item from the start of
// the file: "[CHRProto1]" (the section names) and "[CHRProto2]" (one group of
// key names per section, each led by "[name]" and closed by "[END]").
#include <QByteArray>
#include <QList>

namespace settings {

// Delimited items: an item ends at a comma or a line end (LF, CR or CR LF);
// an empty line is one empty item; double quotes are dropped and protect
// commas; blanks around an unquoted item are not part of it. Reading past
// the end of the text fails.
class ItemReader {
public:
    explicit ItemReader(const QByteArray& text) : m_text(text) {}
    bool next(QByteArray& item);

private:
    const QByteArray& m_text;
    qsizetype m_pos = 0;
    bool m_afterComma = false;
};

struct ListBlock {
    QList<QByteArray> items;   // what was read before a failure, too
    bool ok = false;
};

// The names between "[CHRProto1]" and the first "[END]" after it.
ListBlock readSectionList(const QByteArray& text);

// The key names of one section's group in the "[CHRProto2]" block: after the
// first item equal to "[" + section + "]", up to the first "[END]". Fails when
// a marker is missing and when the group holds no key.
ListBlock readKeyList(const QByteArray& text, const QByteArray& section);

}  // namespace settings
