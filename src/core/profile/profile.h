#pragma once
// INI ("profile") text read and write on bytes, with the rules that files
// written by the game server and edited by hand rely on:
// - a line ends at LF, CR or CR LF; blanks around a line, a section name,
//   a key and a value are not part of them;
// - "[name]" opens a section (the name runs to the last "]"); a line that
//   starts with ";" is a comment; "key=value" splits at the first "=";
// - names compare without regard to ASCII case; the first section of a name
//   is the only one read, and in it the first line of a key wins;
// - a value in matching double or single quotes is returned without them.
#include <QByteArray>
#include <QByteArrayView>

#include <optional>
#include <utility>
#include <vector>

namespace profile {

// A line that read() and write() pass over: ";" first after any blanks.
bool isComment(QByteArrayView line);

// Section and key names compared as every look-up compares them.
bool sameName(QByteArrayView a, QByteArrayView b);

// The value, or `def` when the section or key is missing; cut to
// bufferSize - 1 bytes as a fixed caller buffer would cut it.
QByteArray read(const QByteArray& content, const QByteArray& section, const QByteArray& key,
                const QByteArray& def, int bufferSize);

// The value that read() gives, as a view into the content and not yet cut
// to a buffer; nothing when the section or the key is missing.
std::optional<QByteArrayView> findValue(const QByteArray& content, QByteArrayView section, QByteArrayView key);

// The number, from 0, of the line whose value read() gives and write()
// changes: the first line of the key in the first section of that name.
// Nothing when the section or the key is missing.
std::optional<qsizetype> keyLine(const QByteArray& content, QByteArrayView section, QByteArrayView key);

// The content with the key set to the value: the first matching key line
// keeps its own spelling and only its value changes; a missing key goes
// after the last non-blank line of its section; a missing section is added
// at the end. New lines end with CR LF; every other byte stays as it was.
// Nothing (nullopt) for names or values that would break the file's lines.
std::optional<QByteArray> write(const QByteArray& content, const QByteArray& section,
                                const QByteArray& key, const QByteArray& value);

// A text read once and looked up many times: its section headers are found
// in one pass and kept in file order, and a look-up of many names walks
// their hashes once. read() on a section it gives is read() on the whole text.
class SectionIndex {
public:
    explicit SectionIndex(QByteArray content);
    const QByteArray& content() const { return m_content; }
    // For each name, in their order, the lines of the first section of that
    // name, header included, as a view into content(); empty when there is
    // no such section.
    std::vector<QByteArray> sections(const std::vector<QByteArray>& names) const;

private:
    // A section runs from its header line to the next one's, or to the end.
    struct Span {
        qsizetype begin;       // the header line
        qsizetype nameBegin;
        qsizetype nameSize;
    };
    QByteArray sectionAt(size_t span) const;

    QByteArray m_content;
    std::vector<Span> m_spans;
    // The hash of each span's name, without regard to case: apart from the
    // spans, so that a look-up walks a small array.
    std::vector<quint32> m_hashes;
};

// The lines of the first section of that name, header included, as a view
// into the content (which must outlive it); empty when there is none. For a
// text looked up once or for one section only.
QByteArray firstSection(const QByteArray& content, const QByteArray& name);

// Keys looked up together in the lines of one section (as SectionIndex::
// sections gives them), section after section, as a search of every key of
// a list does: the lines are walked once for all of them, and a line's name
// is compared with the key after the last one found, else looked up by its
// hash, never compared with every key. Views into the
// section's text, which must outlive them.
class KeySet {
public:
    explicit KeySet(const std::vector<QByteArray>& keys);
    // For each key, in the order given, what read() gives with "" as the
    // default.
    void values(const QByteArray& sectionLines, int bufferSize, std::vector<QByteArrayView>& out) const;

private:
    std::vector<QByteArray> m_keys;   // trimmed
    std::vector<quint32> m_hashes;
    // Each name's first key by its hash, open addressing; -1 for an empty slot.
    std::vector<int> m_slots;
    std::vector<int> m_firstOfName;   // of each key, the first given of its name
    int m_names = 0;                  // names given, each counted once
};

}  // namespace profile
