#pragma once
// A character file as the report shows it: one row per line, key and value
// split at the first "=", and where a row's description is looked up.
#include <QString>
#include <QStringView>

#include <functional>
#include <vector>

namespace report {

// The lines of a text. CR LF, a lone CR and a lone LF each end a line, as
// the profile layer reads them; a last line without an end is still a line.
std::vector<QStringView> splitLines(QStringView text);

// Nothing is trimmed: blanks around the "=" belong to the key or the value.
struct KeyValue {
    bool keyLine = false;   // the line holds "="
    QStringView key;
    QStringView value;
};
KeyValue splitKeyValue(QStringView line);

// Where a row's description lives, by the line's first two characters.
enum class Source { None, Attribute, Skill, Spell, Object };
struct DescriptionQuery {
    Source source = Source::None;
    QString section;
    QString key;
};
DescriptionQuery descriptionQuery(QStringView line, const KeyValue& kv);

// The files the descriptions come from.
struct DescriptionFiles {
    QString settings;
    QString spells;
    QString objects;
    const QString& of(Source source) const;   // settings for None
};

// Text and value are views into the text the rows were made from.
struct Row {
    QStringView text;
    QStringView value;
    QString description;
    bool keyLine = false;
};

// One line's row, and where its description is looked up (Source::None
// for a row without one); the description is left to the caller.
struct LineRow {
    Row row;
    DescriptionQuery query;
};
LineRow lineRow(QStringView line);

// The descriptions of one source's queries, in their order, each what
// GetVar(file of the source, section, key) gives. A report asks once per
// source, so that a file is looked at once for all its rows.
using Lookup = std::function<std::vector<QString>(Source source, const std::vector<DescriptionQuery>& queries)>;

std::vector<Row> reportRows(QStringView text, const Lookup& lookup);

// A name of a file inside the character folder, and nothing that leads out of it.
bool isPlainFileName(const QString& name);

}  // namespace report
