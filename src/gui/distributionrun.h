#pragma once
// A key's distribution made on a thread of its own, told to the window's
// thread through its event queue: the window stays alive and Stop is
// answered after the file in hand. One run at a time; a new start leaves
// the one before to end on its own, and its words are no longer told.
#include "search/filelist.h"
#include "search/filetest.h"
#include "search/keysummary.h"

#include <QObject>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class QThread;

class DistributionRun : public QObject {
public:
    struct Progress {
        int done = 0;      // files gone through
        int total = 0;
        int counted = 0;   // of those, the files every further condition holds for
    };

    explicit DistributionRun(QObject* parent = nullptr);
    // Stops every run still going and waits for it: no thread outlives the
    // object it tells.
    ~DistributionRun() override;
    DistributionRun(const DistributionRun&) = delete;
    DistributionRun& operator=(const DistributionRun&) = delete;

    // Told on this object's thread, now and then while it goes, and once at its end.
    std::function<void(const Progress&)> onProgress;
    std::function<void(const search::KeySummary&)> onFinished;

    void start(search::FileList files, search::FileTest test, search::SummaryOptions options);
    // The run ends after the file it is on; from the window's thread.
    void stop();
    bool running() const { return m_running; }

private:
    struct Going {
        QThread* thread;
        std::shared_ptr<std::atomic<bool>> stop;
    };
    void told(int run, const std::function<void()>& what);

    std::vector<Going> m_going;   // runs whose threads have not ended
    int m_run = 0;                // the run told of: the last started
    bool m_running = false;
};
