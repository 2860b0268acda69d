#pragma once
// The floors the search is measured against: every file read whole and
// nothing else, on one thread or with several reads in flight.
#include <QStringList>

#include <functional>

void readAll(const QStringList& paths);
void readAllParallel(const QStringList& paths, int readsInFlight);

// The reads in flight of the search pipeline by default.
int pipelineReads();

// Writes back and drops the system's file cache, so that the next run
// reads from the disk. False where that is not possible (not root, not Linux).
bool dropFileCache();

// The shortest of `runs` runs, the file cache dropped before each.
double coldSeconds(int runs, const std::function<void()>& run);
