/*
 * A table model over a report's file lines. Row kinds, texts and values are read from the raw line
 * bytes on every call. The trimmed texts and description of each painted row are built once and
 * cached. show resets the model with new lines and description files, clears the cache and starts
 * a new report in the description store. clear shows no lines but keeps the same files.
 */
#include "reportmodel.h"

#include "profile/profile.h"

#include <utility>

namespace {
// A few screens of rows.
constexpr qsizetype kRowsKept = 2000;

// The text of column 0: the key, or the line without "=".
QByteArrayView column0(QByteArrayView line)
{
    const qsizetype eq = line.indexOf('=');
    // "Name=Bob" gives "Name". A line with no "=" is returned whole.
    return eq < 0 ? line : line.first(eq);
}

}  // namespace

ReportModel::ReportModel(QStringList headings, QObject* parent)
    : QAbstractTableModel(parent), m_headings(std::move(headings))
{
}

int ReportModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_lines.count());
}

int ReportModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_headings.size());
}

QString ReportModel::shown(QStringView text)
{
    if (text.size() <= kShownCharacters)
        return text.toString();
    return text.first(kShownCharacters).toString() + QChar(0x2026);
}

QVariant ReportModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const int row = index.row();
    const int column = index.column();
    if (role == Qt::DisplayRole) {
        const ShownRow& shownTexts = shownRow(row);
        // Column 1 is blank for lines without "=".
        if (column == 1 && !shownTexts.keyLine)
            return {};
        const QString& text = column == 0 ? shownTexts.text : column == 1 ? shownTexts.value : shownTexts.description;
        // An empty description yields no value, so the cell paints nothing.
        return column == 2 && text.isEmpty() ? QVariant() : QVariant(text);
    }
    // The whole texts are rebuilt from the line on each request, not taken from the cache, whose
    // texts may be cut.
    if (role == WholeTextRole && (column == 0 || (column == 1 && isKeyLine(row))))
        return column == 0 ? text(row) : value(row);
    if (role == KeyLineRole && column == 0)
        return isKeyLine(row);
    return {};
}

QVariant ReportModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_headings.size())
        return m_headings[section];
    return {};
}

void ReportModel::show(report::FileLines lines, const report::DescriptionFiles& files)
{
    beginResetModel();
    m_lines = std::move(lines);
    m_files = files;
    m_descriptions.newReport();
    m_shown.clear();
    endResetModel();
}

void ReportModel::clear()
{
    // Only the lines go; the description files stay for the next show.
    show({}, m_files);
}

bool ReportModel::isHeader(int row) const
{
    return m_lines.line(row).startsWith('[');
}

bool ReportModel::isKeyLine(int row) const
{
    return m_lines.line(row).contains('=');
}

bool ReportModel::isComment(int row) const
{
    return profile::isComment(m_lines.line(row));
}

int ReportModel::headerAbove(int row) const
{
    // Headers and lines without "=" belong to no section. A key line scans upward to the nearest
    // line starting with "[", and a key line above every header gives -1.
    if (isHeader(row) || !isKeyLine(row))
        return -1;
    for (int i = row - 1; i >= 0; --i)
        if (isHeader(i))
            return i;
    return -1;
}

QString ReportModel::sectionName(int header) const
{
    const QString headerText = text(header);
    // Drops the first and last characters: "[Main]" gives "Main".
    return headerText.mid(1, headerText.size() - 2);
}

QString ReportModel::text(int row) const
{
    return report::lineText(column0(m_lines.line(row)));
}

QString ReportModel::value(int row) const
{
    const QByteArrayView line = m_lines.line(row);
    const qsizetype eq = line.indexOf('=');
    // The value is everything after the first "=": "a=b=c" gives "b=c".
    return eq < 0 ? QString() : report::lineText(line.sliced(eq + 1));
}

int ReportModel::findLowerCase(const QString& text) const
{
    // Only a text of the same length can be equal: one byte a character.
    for (int row = 0; row < rowCount(); ++row) {
        const QByteArrayView part = column0(m_lines.line(row));
        // The size test runs first, so most rows are passed over without decoding. Only the row's
        // text is lowered, so a match needs `text` already in lower case.
        if (part.size() == text.size() && report::lineText(part).toLower() == text)
            return row;
    }
    // The first matching row wins; with none, -1.
    return -1;
}

const ReportModel::ShownRow& ReportModel::shownRow(int row) const
{
    const auto known = m_shown.constFind(row);
    if (known != m_shown.cend())
        return *known;
    // A full cache is emptied whole rather than trimmed, which keeps no eviction order and bounds
    // it at kRowsKept rows.
    if (m_shown.size() >= kRowsKept)
        m_shown.clear();
    const QString line = m_lines.text(row);
    const report::LineRow built = report::lineRow(line);
    ShownRow made{shown(built.row.text), shown(built.row.value), {}, built.row.keyLine};
    const report::DescriptionQuery& query = built.query;
    // Only a line that names a description source gets a lookup in the description files. Any
    // other keeps an empty description.
    if (query.source != report::Source::None)
        made.description = m_descriptions.value(m_files.of(query.source), query.section, query.key);
    // insert hands back the stored row, whose texts data() reads straight away.
    return *m_shown.insert(row, std::move(made));
}
