/*
 * Serves a report row's texts to the tree only when asked: column 0 the line, column 1 a key
 * line's value (the editor's saved value once there is one), column 2 any description; other roles
 * go to the base item.
 */
#include "report/reportitem.h"

#include <utility>

ReportItem::ReportItem(QString fileText, report::Row row)
    : QTreeWidgetItem(UserType), m_fileText(std::move(fileText)), m_row(std::move(row))
{
}

QVariant ReportItem::data(int column, int role) const
{
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        switch (column) {
        case 0:
            return m_row.text.toString();
        case 1:
            return !m_row.keyLine ? QVariant() : m_saved ? QVariant(*m_saved) : QVariant(m_row.value.toString());
        case 2:
            return m_row.description.isEmpty() ? QVariant() : QVariant(m_row.description);
        default:
            return {};
        }
    }
    if (role == KeyLineRole && column == 0)
        return m_row.keyLine;
    return QTreeWidgetItem::data(column, role);
}

void ReportItem::setData(int column, int role, const QVariant& value)
{
    // Only a key line's value cell keeps the saved text here; any other column or role is stored
    // by the base item.
    if (column == 1 && m_row.keyLine && (role == Qt::DisplayRole || role == Qt::EditRole)) {
        m_saved = value.toString();
        emitDataChanged();
        return;
    }
    QTreeWidgetItem::setData(column, role, value);
}
