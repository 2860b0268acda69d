/*
 * Turns updates off for the given widgets that had them on, and repaints them only in paint(). The
 * destructor turns them back on. QPointer lets any widget deleted meanwhile be skipped.
 */
#include "paintpacer.h"

PaintPacer::PaintPacer(std::initializer_list<QWidget*> widgets)
{
    for (QWidget* w : widgets) {
        if (!w->updatesEnabled())
            continue;   // someone else holds it off; leave it to them
        w->setUpdatesEnabled(false);
        m_widgets.emplace_back(w);
    }
    m_clock.start();
}

PaintPacer::~PaintPacer()
{
    for (const QPointer<QWidget>& w : m_widgets)
        if (w)
            w->setUpdatesEnabled(true);
}

void PaintPacer::paint()
{
    for (const QPointer<QWidget>& w : m_widgets) {
        if (!w)
            continue;
        // Updates must be on for repaint to draw. They go off again at once, so later changes stay
        // unpainted until the next call.
        w->setUpdatesEnabled(true);
        w->repaint();
        w->setUpdatesEnabled(false);
    }
    // due() counts from this paint.
    m_clock.restart();
}
