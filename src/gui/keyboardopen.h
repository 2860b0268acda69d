#pragma once
// The keyboard's click on a list: a key that moves the list's cursor (the
// arrows, Home, End, the page keys, a typed name) opens the entry it moved
// to, and Enter and Space open the entry under the cursor. Only keys do:
// the mouse opens by its click, and the cursor that a list sets for itself
// (on getting the focus) opens nothing.
#include <QObject>

#include <functional>

class QAbstractItemView;
class QModelIndex;

class KeyboardOpen : public QObject {
public:
    KeyboardOpen(QAbstractItemView* list, std::function<void(const QModelIndex&)> open);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAbstractItemView* m_list;
    std::function<void(const QModelIndex&)> m_open;
    bool m_handing = false;   // the key is with the list
};
