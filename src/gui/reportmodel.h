#pragma once
// The report table's rows over a character file's lines: one row per line,
// the variable, the value and the description, made only when a row is
// shown or asked for. A file of millions of lines costs its bytes and a
// number per line, not a widget item and three strings per row.
#include "report/charfile.h"
#include "report/descriptions.h"
#include "report/filelines.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QStringList>

class ReportModel : public QAbstractTableModel {
public:
    // True in column 0 for the rows of lines with "=": only they have a value to edit.
    static constexpr int KeyLineRole = Qt::UserRole;
    // The whole text of column 0 or 1: what the table shows of a very long
    // text is only its start.
    static constexpr int WholeTextRole = Qt::UserRole + 1;
    // Characters shown of a longer text, which then ends with "…": laying
    // out a line of megabytes at every paint would stall the window.
    static constexpr qsizetype kShownCharacters = 4000;

    ReportModel(QStringList headings, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // What the table shows of a text.
    static QString shown(QStringView text);

    // A new file, its descriptions from `files` as they are on disk now.
    void show(report::FileLines lines, const report::DescriptionFiles& files);
    void clear();

    // A row whose line begins with "[".
    bool isHeader(int row) const;
    bool isKeyLine(int row) const;
    // A line the server does not read: ";" first, after any blanks.
    bool isComment(int row) const;
    // The section header a key line is under; -1 for a header, a line with
    // no "=" or one before any header.
    int headerAbove(int row) const;
    // The name a header row gives its section, without its brackets.
    QString sectionName(int header) const;
    // Column 0 and 1 whole: the key (or the line without "="), the value.
    QString text(int row) const;
    QString value(int row) const;
    // The first row whose column 0, whole and in lower case, is `text`; -1 for none.
    int findLowerCase(const QString& text) const;

private:
    struct ShownRow {
        QString text;
        QString value;
        QString description;
        bool keyLine = false;
    };
    const ShownRow& shownRow(int row) const;

    QStringList m_headings;
    report::FileLines m_lines;
    report::DescriptionFiles m_files;
    mutable report::DescriptionCache m_descriptions;
    // The rows shown lately, made once each: a paint asks every cell for
    // several roles, and scrolling shows the same rows again.
    mutable QHash<int, ShownRow> m_shown;
};
