#pragma once
// A run on a worker as the window shows it: the one window-side sink of
// the runs. The core tells the run's sink (relay()) what it does, on the
// worker; the relay keeps that, in order, and signals the window (queued)
// when it holds something new, once until the window has taken it. The
// window takes what is held at most every kInterval: one signal per row
// would flood its queue on a large folder. It then puts the rows done in
// the status line, greys deleted rows in the file list, puts the names the
// command lists in the results (in batches: each insertion lays the whole
// list out again) and counts what the run did. What the run told is shown
// within kInterval whatever the worker does next, a long wait included.
#include "runs/bulkrun.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QObject>
#include <QStringList>

#include <chrono>
#include <functional>
#include <vector>

class FileListView;
class QLabel;
class ResultListView;

class RunView : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kInterval{10};

    struct Shape {
        QLabel* status = nullptr;
        ResultListView* results = nullptr;
        FileListView* files = nullptr;
        // The status text for the rows done.
        std::function<QString(int done)> progress;
        // The status text while the rows are done and the run waits for
        // the saves of that many files; none leaves the line as it is.
        std::function<QString(int files)> waiting;
        // What the results list: the names a run matched (a listing, a
        // find by name), or each file a change or deletion came to.
        enum class Lists { Nothing, Matches, Outcomes } lists = Lists::Nothing;
        // Called with the rows done at each batch (the key list stepping
        // through the keys tested).
        std::function<void(int done)> atBatch;
    };

    explicit RunView(Shape shape, QObject* parent = nullptr);
    ~RunView() override;
    RunView(const RunView&) = delete;
    RunView& operator=(const RunView&) = delete;

    // The run's sink, called on the worker.
    runs::RunSink& relay() { return m_relay; }
    // Once the job is over: the last of what it told shown, every name listed.
    void finish();

    int matched() const { return m_matched; }   // files matched (and come to)
    int actedOn() const { return m_actedOn; }   // files changed or deleted
    const QStringList& notActedOn() const { return m_failed; }
    const QStringList& unreadable() const { return m_unreadable; }

private:
    struct Heard {
        enum class Kind : quint8 { Matched, Changed, Deleted, Failed, Unreadable, Rows, Waiting };
        Kind kind;
        int count;      // times matched; rows done; files waited for; 1 for written
        QString name;
    };
    class Relay : public runs::RunSink {
    public:
        explicit Relay(RunView& view) : m_view(view) {}
        void matched(const QString& name, int count) override;
        void changed(const QString& name, bool written) override;
        void deleted(const QString& name) override;
        void failed(const QString& name, const QString& reason) override;
        void unreadable(const QString& name, const QString& reason) override;
        void rowDone(const runs::RunProgress& progress) override;
        void waitingForSaves(int files) override;
        // What it holds, handed over; the next note signals the window again.
        std::vector<Heard> take();

    private:
        void note(Heard heard);

        RunView& m_view;
        QMutex m_lock;
        std::vector<Heard> m_held;
        bool m_signalled = false;   // the window has been told and has not taken yet
    };

    // Queued from the worker: something new is held.
    void heardOf();
    void takeHeld();
    void show(const std::vector<Heard>& batch);
    void outcome(const QString& name, bool acted);
    void showProgress();
    void listMatches(bool whole);

    const Shape m_shape;
    Relay m_relay;
    QElapsedTimer m_sinceTaken;   // none before the first take
    bool m_takeDue = false;       // a take waits for the interval to pass
    int m_done = 0;
    bool m_progressDue = false;
    bool m_waiting = false;   // the waiting text is in the status line
    int m_matched = 0;
    int m_actedOn = 0;
    QStringList m_toList;
    QStringList m_failed;
    QStringList m_unreadable;
};
