#pragma once
// How the windows make their controls: each placed at the geometry its
// layout gives (see twips.h).
#include <QLabel>
#include <QPushButton>
#include <QRect>
#include <QString>
#include <QWidget>

template <typename W>
W* place(QWidget* parent, const QRect& geometry)
{
    auto* w = new W(parent);
    w->setGeometry(geometry);
    return w;
}

// Enter presses the window's default button, never the one that has the
// focus (the default-button rule of the main window decides).
inline QPushButton* button(QWidget* parent, const QString& caption, const QString& tip, const QRect& geometry)
{
    auto* b = place<QPushButton>(parent, geometry);
    b->setText(caption);
    b->setToolTip(tip);
    b->setAutoDefault(false);
    return b;
}

// Plain text: labels also show typed search texts and file names, which
// must never be read as markup (and need no scan for it).
inline QLabel* label(QWidget* parent, const QString& caption, const QRect& geometry)
{
    auto* l = place<QLabel>(parent, geometry);
    l->setTextFormat(Qt::PlainText);
    l->setText(caption);
    return l;
}
