#pragma once
// A bulk run's sink that writes down everything the run tells, one line
// each, in order; what to do at each row and each yield is the test's.
#include "runs/bulkrun.h"

#include <QString>
#include <QStringList>

#include <functional>

struct Recording : runs::RunSink {
    QStringList events;
    std::function<void(const runs::RunProgress&)> onRow = [](const runs::RunProgress&) {};
    std::function<void()> onYield = [] {};

    void matched(const QString& name, int count) override { events << QStringLiteral("listed %1 %2").arg(name).arg(count); }
    void changed(const QString& name, bool written) override
    {
        events << (written ? QStringLiteral("changed ") : QStringLiteral("already ")) + name;
    }
    void deleted(const QString& name) override { events << QStringLiteral("deleted ") + name; }
    void failed(const QString& name, const QString& reason) override { events << "failed " + name + ": " + reason; }
    void unreadable(const QString& name, const QString& reason) override
    {
        events << "unreadable " + name + ": " + reason;
    }
    void deferred(const QString& name) override { events << QStringLiteral("deferred ") + name; }
    void waitingForSaves(int files) override { events << QStringLiteral("waiting %1").arg(files); }
    void rowDone(const runs::RunProgress& progress) override { onRow(progress); }
    void yield() override { onYield(); }
};
