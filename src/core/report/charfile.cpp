#include "report/charfile.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

namespace report {

std::vector<QStringView> splitLines(QStringView text)
{
    std::vector<QStringView> lines;
    const qsizetype size = text.size();
    qsizetype begin = 0;
    while (begin < size) {
        qsizetype end = begin;
        while (end < size && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        lines.push_back(text.sliced(begin, end - begin));
        if (end + 1 < size && text[end] == u'\r' && text[end + 1] == u'\n')
            ++end;
        begin = end + 1;
    }
    return lines;
}

KeyValue splitKeyValue(QStringView line)
{
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0)
        return {};
    return {true, line.first(eq), line.sliced(eq + 1)};
}

namespace {

// The number a text of decimal digits alone holds when it is above zero.
std::optional<qulonglong> positiveWholeNumber(QStringView text)
{
    if (text.isEmpty() || !std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return std::nullopt;
    bool ok = false;
    const qulonglong number = text.toULongLong(&ok);
    if (!ok || number == 0)
        return std::nullopt;
    return number;
}

}  // namespace

DescriptionQuery descriptionQuery(QStringView line, const KeyValue& kv)
{
    if (!kv.keyLine)
        return {};
    const QStringView head = line.first(std::min<qsizetype>(2, line.size()));
    if (head == u"AT")
        return {Source::Attribute, QStringLiteral("VELMORA_AT"), kv.key.toString()};
    if (head == u"SK")
        return {Source::Skill, QStringLiteral("VELMORA_SK"), kv.key.toString()};
    if (head.size() == 2 && head[0] == u'H' && head[1] >= u'1' && head[1] <= u'9') {
        // The key names the slot; the value is the spell the slot holds.
        const auto spell = positiveWholeNumber(kv.value);
        if (!spell)
            return {};
        return {Source::Spell, QStringLiteral("HECHIZO") + QString::number(*spell), QStringLiteral("Nombre")};
    }
    if (head == u"Ob") {
        // A value without "-" is the object number whole.
        const qsizetype dash = kv.value.indexOf(u'-');
        return {Source::Object, QStringLiteral("OBJ").append(dash < 0 ? kv.value : kv.value.first(dash)),
                QStringLiteral("Name")};
    }
    return {};
}

const QString& DescriptionFiles::of(Source source) const
{
    switch (source) {
    case Source::Spell:
        return spells;
    case Source::Object:
        return objects;
    case Source::None:
    case Source::Attribute:
    case Source::Skill:
        break;
    }
    return settings;
}

LineRow lineRow(QStringView line)
{
    const KeyValue kv = splitKeyValue(line);
    LineRow made;
    made.row.keyLine = kv.keyLine;
    made.row.text = kv.keyLine ? kv.key : line;
    made.row.value = kv.value;
    made.query = descriptionQuery(line, kv);
    return made;
}

std::vector<Row> reportRows(QStringView text, const Lookup& lookup)
{
    const std::vector<QStringView> lines = splitLines(text);
    std::vector<Row> rows;
    rows.reserve(lines.size());
    constexpr size_t kSources = size_t(Source::Object) + 1;
    std::array<std::vector<DescriptionQuery>, kSources> asked;
    std::array<std::vector<size_t>, kSources> askedFor;   // the rows, by source
    for (QStringView line : lines) {
        LineRow made = lineRow(line);
        if (made.query.source != Source::None) {
            askedFor[size_t(made.query.source)].push_back(rows.size());
            asked[size_t(made.query.source)].push_back(std::move(made.query));
        }
        rows.push_back(std::move(made.row));
    }
    for (size_t source = 0; source < kSources; ++source) {
        if (asked[source].empty())
            continue;
        std::vector<QString> found = lookup(Source(source), asked[source]);
        for (size_t i = 0; i < found.size() && i < askedFor[source].size(); ++i)
            rows[askedFor[source][i]].description = std::move(found[i]);
    }
    return rows;
}

bool isPlainFileName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
}

}  // namespace report
