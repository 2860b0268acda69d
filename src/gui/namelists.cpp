#include "namelists.h"

#include "accentrows.h"
#include "windowtexts.h"

#include <QEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QSet>

#include <algorithm>

FileListView::FileListView(QWidget* parent) : QTreeView(parent), m_names(windowtexts::fileListHeader())
{
    setModel(&m_names);
    setItemDelegate(new AccentRowDelegate(this));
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

void FileListView::selectOnly(int row)
{
    if (row < 0 || row >= count()) {
        clearSelection();
        return;
    }
    const QModelIndex index = m_names.index(row);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(index);
}

ResultListView::ResultListView(QWidget* parent) : QListView(parent), m_names(QString()), m_counts(new QLabel(this))
{
    setModel(&m_names);
    setItemDelegate(new AccentRowDelegate(this));
    // One-line names all: a name appended during a run costs no measure of
    // every name already listed.
    setUniformItemSizes(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_counts->setTextFormat(Qt::PlainText);
    m_counts->setWordWrap(true);
    m_counts->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_counts->setAutoFillBackground(true);
    m_counts->setBackgroundRole(QPalette::Window);
    m_counts->setContentsMargins(2, 0, 2, 0);
    m_counts->hide();
}

void ResultListView::setCounts(const QString& text, const QString& tip)
{
    m_counts->setText(text);
    m_counts->setToolTip(tip);
    m_counts->setVisible(!text.isEmpty());
    placeCounts();
}

// The line takes the height its text needs at the list's width, below the
// viewport and above a horizontal scroll bar.
void ResultListView::placeCounts()
{
    const int width = viewport()->width();
    const int height = m_counts->text().isEmpty() ? 0 : m_counts->heightForWidth(width);
    if (viewportMargins().bottom() != height)
        setViewportMargins(0, 0, 0, height);   // lays the viewport out again, which places the line
    m_counts->setGeometry(viewport()->x(), viewport()->geometry().bottom() + 1, viewport()->width(), height);
}

bool ResultListView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::Resize && !m_counts->text().isEmpty())
        placeCounts();
    return QListView::viewportEvent(event);
}
