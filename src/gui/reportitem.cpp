/*
 * Keeps the file's text alongside a row whose texts are views into it. data serves, by role, the
 * display texts cut by shown, the whole texts, and the key-line flag. setData keeps an edited
 * value apart, so the row's views are never changed.
 */
#include "reportitem.h"

#include <utility>

ReportItem::ReportItem(QString fileText, report::Row row)
    : QTreeWidgetItem(UserType), m_fileText(std::move(fileText)), m_row(std::move(row))
{
}

QString ReportItem::shown(QStringView text)
{
    if (text.size() <= kShownCharacters)
        return text.toString();
    // A 5000-character text shows as its first 4000 characters plus an ellipsis, 4001 in all.
    return text.first(kShownCharacters).toString() + QChar(0x2026);
}

QStringView ReportItem::whole(int column) const
{
    if (column == 0)
        return m_row.text;
    // Once a value has been saved from the editor, column 1 reads the saved value in place of the
    // report's view.
    return m_saved ? QStringView(*m_saved) : m_row.value;
}

QVariant ReportItem::data(int column, int role) const
{
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        switch (column) {
        case 0:
            return shown(whole(0));
        case 1:
            // Column 1 is blank for lines without "=".
            return m_row.keyLine ? QVariant(shown(whole(1))) : QVariant();
        case 2:
            return m_row.description.isEmpty() ? QVariant() : QVariant(m_row.description);
        default:
            return {};
        }
    }
    if (role == WholeTextRole && (column == 0 || (column == 1 && m_row.keyLine)))
        return whole(column).toString();
    if (role == KeyLineRole && column == 0)
        return m_row.keyLine;
    return QTreeWidgetItem::data(column, role);
}

void ReportItem::setData(int column, int role, const QVariant& value)
{
    if (column == 1 && m_row.keyLine && (role == Qt::DisplayRole || role == Qt::EditRole)) {
        // Only a key line's value is kept here. Every other cell and role goes to the base item.
        m_saved = value.toString();
        // Tells the tree the item changed, so it repaints with the saved value.
        emitDataChanged();
        return;
    }
    QTreeWidgetItem::setData(column, role, value);
}
