#pragma once
// A list that grows with the window: its last column takes the width the
// list gains, and never gets narrower than it was made, so that at the
// window's first size the columns are as they have always been.
#include <QObject>

class QTreeView;
class QWidget;

class LastColumnFill : public QObject {
public:
    // Follows `view` for as long as it lives.
    explicit LastColumnFill(QTreeView* view);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fill();

    QTreeView* m_view;
    QWidget* m_viewport;   // compared, never called: the view may be half gone when it goes
    int m_madeWidth;
};
