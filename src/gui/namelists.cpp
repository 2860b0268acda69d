#include "namelists.h"

#include "windowtexts.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QSet>

#include <algorithm>

FileListView::FileListView(QWidget* parent) : QTreeView(parent), m_names(windowtexts::fileListHeader())
{
    setModel(&m_names);
    setRootIsDecorated(false);
    // Every row one line high: no row is measured, whatever their number.
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    header()->setStretchLastSection(false);
}

bool FileListView::isRowSelected(int row) const
{
    return selectionModel()->isRowSelected(row, {});
}

void FileListView::replaceNames(QStringList names)
{
    QSet<QString> selected;
    for (const QModelIndex& row : selectionModel()->selectedRows())
        selected.insert(name(row.row()));
    const int currentRow = currentIndex().row();
    const QString current = currentRow >= 0 ? name(currentRow) : QString();
    const int topRow = indexAt(QPoint(0, 0)).row();
    const QString top = topRow >= 0 ? name(topRow) : QString();

    m_names.setNames(std::move(names));

    // One pass over the new names; selected rows that follow each other
    // go in as one range, so a large selection is not selected row by row.
    QItemSelection selection;
    int newCurrent = -1;
    int newTop = -1;
    int rangeStart = -1;
    const int rows = count();
    for (int row = 0; row < rows; ++row) {
        const QString& listed = name(row);
        if (selected.contains(listed)) {
            if (rangeStart < 0)
                rangeStart = row;
        } else if (rangeStart >= 0) {
            selection.select(m_names.index(rangeStart), m_names.index(row - 1));
            rangeStart = -1;
        }
        if (listed == current)
            newCurrent = row;
        if (listed == top)
            newTop = row;
    }
    if (rangeStart >= 0)
        selection.select(m_names.index(rangeStart), m_names.index(rows - 1));
    if (rows == 0)
        return;
    const auto kept = [rows](int found, int before) { return found >= 0 ? found : std::min(before, rows - 1); };
    if (topRow >= 0)
        scrollTo(m_names.index(kept(newTop, topRow)), QAbstractItemView::PositionAtTop);
    selectionModel()->select(selection, QItemSelectionModel::Select);
    if (currentRow >= 0) {
        const QModelIndex cursor = m_names.index(kept(newCurrent, currentRow));
        selectionModel()->setCurrentIndex(cursor, QItemSelectionModel::NoUpdate);
        scrollTo(cursor);
    }
}

ResultListView::ResultListView(QWidget* parent) : QListView(parent), m_names(QString())
{
    setModel(&m_names);
    // One-line names all: a name appended during a run costs no measure of
    // every name already listed.
    setUniformItemSizes(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}
