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
    // The whole text of column 0 or 1: what the table shows of a very long
    // text is only its start.
    static constexpr int WholeTextRole = Qt::UserRole + 1;
    // Characters shown of a longer text, which then ends with "…": laying
    // out a line of megabytes at every paint would stall the window.
    static constexpr qsizetype kShownCharacters = 4000;

    ReportItem(QString fileText, report::Row row);

    // What the table shows of a text.
    static QString shown(QStringView text);

    QVariant data(int column, int role) const override;
    // Column 1 of a key line takes the value saved from the editor.
    void setData(int column, int role, const QVariant& value) override;

private:
    QStringView whole(int column) const;

    QString m_fileText;   // what the views of m_row point into
    report::Row m_row;
    std::optional<QString> m_saved;
};
