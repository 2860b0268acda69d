#pragma once
// The two lists of file names of the main window over a NameListModel: the
// character files (lvwFiles, many rows selectable, a heading) and the
// results (ResFiles, one current entry). Rows are told by their number,
// from 0.
#include "namelistmodel.h"

#include <QListView>
#include <QTreeView>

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

private:
    NameListModel m_names;
};

class ResultListView : public QListView {
public:
    explicit ResultListView(QWidget* parent);
    int count() const { return m_names.rowCount(); }
    const QString& name(int row) const { return m_names.name(row); }
    int currentRow() const { return currentIndex().row(); }
    void addItem(const QString& name) { m_names.append({name}); }
    void addItems(const QStringList& names) { m_names.append(names); }
    void clear() { m_names.setNames({}); }

private:
    NameListModel m_names;
};
