#include "namelists.h"

#include "windowtexts.h"

#include <QHeaderView>
#include <QItemSelectionModel>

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

ResultListView::ResultListView(QWidget* parent) : QListView(parent), m_names(QString())
{
    setModel(&m_names);
    // One-line names all: a name appended during a run costs no measure of
    // every name already listed.
    setUniformItemSizes(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}
