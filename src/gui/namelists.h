#pragma once
// The two lists of file names of the main window over a NameListModel: the
// character files (lvwFiles, many rows selectable, a heading) and the
// results (ResFiles, one current entry). Rows are told by their number,
// from 0.
#include "namelistmodel.h"

#include <QListView>
#include <QTreeView>

class QLabel;

class FileListView : public QTreeView {
public:
    explicit FileListView(QWidget* parent);
    int count() const { return m_names.rowCount(); }
    const QString& name(int row) const { return m_names.name(row); }
    const QStringList& names() const { return m_names.names(); }
    bool isRowSelected(int row) const;
    void setNames(QStringList names) { m_names.setNames(std::move(names)); }
    // New names for the list, as a fresh listing of the folder gives them:
    // the names selected, the one under the cursor and the one at the top
    // are found again where they are still listed; a cursor whose name is
    // gone stays at its row number, on the name that now follows.
    void replaceNames(QStringList names);
    // The row of a name; -1 where it is not listed.
    int rowOf(const QString& name) const { return int(m_names.names().indexOf(name)); }
    // That row alone selected and under the cursor, in view; none selected for -1.
    void selectOnly(int row);
    // A file the window deleted keeps its row, drawn greyed; one put back
    // is drawn as before.
    void markDeleted(const QString& name) { m_names.markGone(name); }
    void markBack(const QString& name) { m_names.markBack(name); }
    bool isDeleted(int row) const { return m_names.isGone(name(row)); }

private:
    NameListModel m_names;
};

// Below its entries, inside its frame, a line of its own tells how many
// files the last command matched, changed or deleted: the list keeps its
// place and size, and the entries their room less that line.
class ResultListView : public QListView {
public:
    explicit ResultListView(QWidget* parent);
    int count() const { return m_names.rowCount(); }
    const QString& name(int row) const { return m_names.name(row); }
    int currentRow() const { return currentIndex().row(); }
    void addItem(const QString& name) { m_names.append({name}); }
    void addItems(const QStringList& names) { m_names.append(names); }
    void clear() { m_names.setNames({}); }
    // The counts line, and its tooltip; an empty text takes it away.
    void setCounts(const QString& text, const QString& tip);
    const QLabel* counts() const { return m_counts; }

protected:
    bool viewportEvent(QEvent* event) override;

private:
    void placeCounts();

    NameListModel m_names;
    QLabel* m_counts;
};
