/*
 * Carries what a run on a worker reports into the window's controls. Relay methods run on the
 * worker and append reports under a mutex. A Rows report that follows another replaces it. Only
 * the first report since the last take queues heardOf. heardOf takes at most once per kInterval,
 * deferring with a single-shot timer. show then turns the batch into counts, listed names, greyed
 * rows and status text. finish takes the remainder at once and lists every name still queued.
 */
#include "runview.h"

#include "namelists.h"

#include <QLabel>
#include <QMetaObject>
#include <QTimer>

#include <algorithm>
#include <utility>

RunView::RunView(Shape shape, QObject* parent) : QObject(parent), m_shape(std::move(shape)), m_relay(*this) {}

RunView::~RunView() = default;

void RunView::Relay::note(Heard heard)
{
    {
        const QMutexLocker hold(&m_lock);
        // Of row counts one after another, the last tells all.
        if (heard.kind == Heard::Kind::Rows && !m_held.empty() && m_held.back().kind == Heard::Kind::Rows)
            m_held.back() = std::move(heard);
        else
            m_held.push_back(std::move(heard));
        // std::exchange returns the old flag, so only the first note since the last take queues a
        // call. Later notes just join the batch.
        if (std::exchange(m_signalled, true))
            return;
    }
    // The call is queued after the lock is released, so the window thread never waits on a held
    // lock to run it.
    QMetaObject::invokeMethod(&m_view, &RunView::heardOf, Qt::QueuedConnection);
}

std::vector<RunView::Heard> RunView::Relay::take()
{
    const QMutexLocker hold(&m_lock);
    // Clearing the flag and handing over the batch under one lock means a note that comes after
    // the take signals again.
    m_signalled = false;
    return std::exchange(m_held, {});
}

void RunView::Relay::matched(const QString& name, int count) { note({Heard::Kind::Matched, count, name}); }
void RunView::Relay::changed(const QString& name, bool written) { note({Heard::Kind::Changed, written ? 1 : 0, name}); }
void RunView::Relay::deleted(const QString& name) { note({Heard::Kind::Deleted, 1, name}); }
void RunView::Relay::failed(const QString& name, const QString&) { note({Heard::Kind::Failed, 0, name}); }
void RunView::Relay::unreadable(const QString& name, const QString&) { note({Heard::Kind::Unreadable, 0, name}); }
void RunView::Relay::rowDone(const runs::RunProgress& progress) { note({Heard::Kind::Rows, progress.done, {}}); }
void RunView::Relay::waitingForSaves(int files) { note({Heard::Kind::Waiting, files, {}}); }

void RunView::heardOf()
{
    // A timer is already pending, and when it fires it takes everything held by then.
    if (m_takeDue)
        return;
    // Before any take the interval counts as passed, so the first report shows at once. Otherwise,
    // 4 ms after a take, the timer fires 6 ms later.
    const qint64 since = m_sinceTaken.isValid() ? m_sinceTaken.elapsed() : kInterval.count();
    if (since >= kInterval.count()) {
        takeHeld();
        return;
    }
    m_takeDue = true;
    QTimer::singleShot(kInterval.count() - since, this, [this] {
        m_takeDue = false;
        takeHeld();
    });
}

void RunView::takeHeld()
{
    m_sinceTaken.start();
    show(m_relay.take());
}

void RunView::show(const std::vector<Heard>& batch)
{
    bool deleted = false;
    for (const Heard& heard : batch) {
        switch (heard.kind) {
        case Heard::Kind::Matched:
            ++m_matched;
            // A file matched three times is listed three times.
            if (m_shape.lists == Shape::Lists::Matches)
                for (int m = 0; m < heard.count; ++m)
                    m_toList.append(heard.name);
            break;
        case Heard::Kind::Changed:
            outcome(heard.name, heard.count != 0);
            break;
        case Heard::Kind::Deleted:
            m_shape.files->markDeleted(heard.name);
            deleted = true;
            outcome(heard.name, true);
            break;
        case Heard::Kind::Failed:
            m_failed.append(heard.name);
            outcome(heard.name, false);
            break;
        case Heard::Kind::Unreadable:
            m_unreadable.append(heard.name);
            break;
        case Heard::Kind::Rows:
            m_done = heard.count;
            m_progressDue = true;
            break;
        case Heard::Kind::Waiting:
            // Without a waiting text the report changes nothing, and the status line keeps its
            // progress.
            if (!m_shape.waiting)
                break;
            showProgress();
            m_shape.status->setText(m_shape.waiting(heard.count));
            m_waiting = true;
            break;
        }
    }
    if (m_shape.atBatch)
        m_shape.atBatch(m_done);
    // While the waiting text is shown, progress does not overwrite it; outcome clears m_waiting at
    // the next change or deletion.
    if (!m_waiting)
        showProgress();
    listMatches(false);
    if (deleted)
        m_shape.files->viewport()->update();
}

// A file a change or deletion came to; once the saves waited for are over,
// the status line tells the run's progress again.
void RunView::outcome(const QString& name, bool acted)
{
    if (acted)
        ++m_actedOn;
    if (m_shape.lists != Shape::Lists::Outcomes)
        return;
    ++m_matched;
    m_toList.append(name);
    if (std::exchange(m_waiting, false))
        m_progressDue = true;
}

void RunView::showProgress()
{
    if (!std::exchange(m_progressDue, false) || !m_shape.progress)
        return;
    m_shape.status->setText(m_shape.progress(m_done));
}

// At a batch, while the list has room to show them, and past that once they
// are a quarter of those listed: a long listing (all keys) costs about one
// layout of the whole list, not one at every batch.
void RunView::listMatches(bool whole)
{
    if (m_toList.isEmpty())
        return;
    ResultListView* results = m_shape.results;
    const int listed = results->count();
    // std::max keeps a zero font height from dividing by zero.
    const int room = results->viewport()->height() / std::max(1, results->fontMetrics().height());
    // With 400 listed and 30 rows of room, 90 queued names wait and 100 are added.
    if (!whole && listed > room && m_toList.size() < listed / 4)
        return;
    results->addItems(std::exchange(m_toList, {}));
}

void RunView::finish()
{
    // It takes at once, not after the interval, since no later signal may come.
    takeHeld();
    listMatches(true);
}
