#pragma once
// A list that grows with the window: its last column takes the width the
// list gains, and never gets narrower than it was made, so that at the
// window's first size the columns are as they have always been.
#include <QObject>

class QAbstractItemView;
class QHeaderView;
class QWidget;

class LastColumnFill : public QObject {
public:
    // Follows `view`, whose columns `header` holds, for as long as it lives.
    LastColumnFill(QAbstractItemView* view, QHeaderView* header);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fill();

    QAbstractItemView* m_view;
    QHeaderView* m_header;
    QWidget* m_viewport;   // compared, never called: the view may be half gone when it goes
    int m_madeWidth;
};
