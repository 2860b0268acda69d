#pragma once
// The report table, FileReport: a table of variable, value and description
// over a ReportModel, one line high per row, rows selected whole.
#include "reportmodel.h"

#include <QTableView>

class ReportView : public QTableView {
public:
    explicit ReportView(QWidget* parent);
    ReportModel& rows() { return m_rows; }
    const ReportModel& rows() const { return m_rows; }
    int count() const { return m_rows.rowCount(); }
    QModelIndex row(int number) const { return m_rows.index(number, 0); }
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

private:
    ReportModel m_rows;
};
