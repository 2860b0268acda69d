#include "reportview.h"

#include "accentrows.h"
#include "windowtexts.h"

#include <QHeaderView>
#include <QStyle>
#include <QStyleOptionViewItem>

#include <algorithm>

ReportView::ReportView(QWidget* parent) : QTableView(parent), m_rows(windowtexts::reportColumns())
{
    setModel(&m_rows);
    // A table keeps nothing per row but its height in the row header: every
    // row one line high, none measured, whatever their number.
    QHeaderView* rowHeader = verticalHeader();
    rowHeader->hide();
    rowHeader->setSectionResizeMode(QHeaderView::Fixed);
    rowHeader->setMinimumSectionSize(1);
    // As high as the style makes a line of text, marks above capitals
    // included, as the other lists' rows.
    QStyleOptionViewItem line;
    initViewItemOption(&line);
    line.features |= QStyleOptionViewItem::HasDisplay;
    line.text = QStringLiteral("Xg");
    const int styled = style()->sizeFromContents(QStyle::CT_ItemViewItem, &line, QSize(), this).height();
    rowHeader->setDefaultSectionSize(std::max(styled, accentRowHeight(fontMetrics())));
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(false);
    setShowGrid(false);
    setWordWrap(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the table, as it leaves the other lists.
    setTabKeyNavigation(false);
}

void ReportView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    // The scroll range for rows just shown is set by a layout still to come.
    executeDelayedItemsLayout();
    QTableView::scrollTo(index, hint);
}
