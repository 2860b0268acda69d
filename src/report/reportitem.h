#pragma once
// A row of the report table that keeps its texts as the report made them:
// views into the file's text, which every row of the report shares, so that
// strings are made only for the rows painted or asked for.
#include "report/charfile.h"

#include <QString>
#include <QTreeWidgetItem>
#include <QVariant>

#include <optional>

class ReportItem : public QTreeWidgetItem {
public:
    // True in column 0 for the rows of lines with "=": only they have a value to edit.
    static constexpr int KeyLineRole = Qt::UserRole;

    ReportItem(QString fileText, report::Row row);

    QVariant data(int column, int role) const override;
    // Column 1 of a key line takes the value saved from the editor.
    void setData(int column, int role, const QVariant& value) override;

private:
    QString m_fileText;   // what the views of m_row point into
    report::Row m_row;
    std::optional<QString> m_saved;
};
