#pragma once
// A key's distribution made on the window's task runner, as one of its
// commands: the window's other commands wait for it and their controls are
// locked meanwhile, and Stop (its own window's or the main window's) ends
// it after the file in hand. What it finds is told on the window's thread.
#include "search/filelist.h"
#include "search/filetest.h"
#include "search/keysummary.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

class WindowShared;

class DistributionRun : public QObject {
public:
    struct Progress {
        int done = 0;      // files gone through
        int total = 0;
        int counted = 0;   // of those, the files every further condition holds for
    };

    explicit DistributionRun(WindowShared& shared, QObject* parent = nullptr);
    // A run still going is stopped and waited for: none outlives the object it tells.
    ~DistributionRun() override;
    DistributionRun(const DistributionRun&) = delete;
    DistributionRun& operator=(const DistributionRun&) = delete;

    // Told on this object's thread, now and then while it goes, and once at its end.
    std::function<void(const Progress&)> onProgress;
    std::function<void(const search::KeySummary&)> onFinished;

    // False, nothing started, while another command of the window runs. One
    // asked for while this one reads is made once it has stopped.
    bool start(search::FileList files, search::FileTest test, search::SummaryOptions options);
    // The run ends after the file it is on; from the window's thread.
    void stop();
    bool running() const { return m_job != nullptr; }

private:
    struct Job;
    struct Asked {
        search::FileList files;
        search::FileTest test;
        search::SummaryOptions options;
    };
    void ended(Job& job);

    WindowShared& m_shared;
    std::shared_ptr<Job> m_job;
    std::optional<Asked> m_next;
};
