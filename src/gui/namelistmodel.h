#pragma once
// The names a list shows, held in one array as a one-column model: a list of
// a million files costs a string a row, not a widget item a row. The name
// is the row's display text and its key (Qt::UserRole). Names of files the
// window deleted stay listed, drawn greyed, until the list is made anew.
#include <QAbstractListModel>
#include <QSet>
#include <QStringList>

class NameListModel : public QAbstractListModel {
public:
    explicit NameListModel(QString heading, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    const QString& name(int row) const { return m_names.at(row); }
    const QStringList& names() const { return m_names; }
    void setNames(QStringList names);
    void append(const QStringList& names);
    // Whose file is gone, or back again (put back by an undo). The views
    // repaint their rows at their next paint.
    void markGone(const QString& name) { m_gone.insert(name); }
    void markBack(const QString& name) { m_gone.remove(name); }
    bool isGone(const QString& name) const { return m_gone.contains(name); }

private:
    QString m_heading;
    QStringList m_names;
    QSet<QString> m_gone;
};
