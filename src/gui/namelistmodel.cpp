/*
 * A flat list model. rowCount, data and headerData serve the names array. setNames resets the
 * model and forgets every greyed name, while append only announces rows added at the end, so views
 * keep their selection and place.
 */
#include "namelistmodel.h"

#include <QGuiApplication>
#include <QPalette>

NameListModel::NameListModel(QString heading, QObject* parent) : QAbstractListModel(parent), m_heading(std::move(heading))
{
}

int NameListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_names.size());
}

QVariant NameListModel::data(const QModelIndex& index, int role) const
{
    // A row past the end gets an empty value rather than an out-of-range read.
    if (!index.isValid() || index.row() >= m_names.size())
        return {};
    if (role == Qt::DisplayRole || role == Qt::UserRole)
        return m_names.at(index.row());
    // The isEmpty test skips the hash lookup in the usual case where no name is marked gone.
    if (role == Qt::ForegroundRole && !m_gone.isEmpty() && m_gone.contains(m_names.at(index.row())))
        return QGuiApplication::palette().brush(QPalette::Disabled, QPalette::Text);
    return {};
}

QVariant NameListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (section == 0 && orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return m_heading;
    return {};
}

void NameListModel::setNames(QStringList names)
{
    beginResetModel();
    m_names = std::move(names);
    m_gone.clear();
    endResetModel();
}

void NameListModel::append(const QStringList& names)
{
    if (names.isEmpty())
        return;
    // Appending 3 names to a list of 10 announces rows 10 to 12.
    beginInsertRows({}, int(m_names.size()), int(m_names.size() + names.size() - 1));
    m_names.append(names);
    endInsertRows();
}
