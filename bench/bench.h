#pragma once
// The bench program's parts: each bench_*.cpp registers its benchmarks with
// VELMORA_BENCH and reports figures as name, value, unit.
#include <QString>

#include <algorithm>
#include <chrono>
#include <vector>

struct BenchOptions {
    int files = 100000;     // size of generated character folders
    QString workFolder;     // an empty temporary folder for this run, or one kept from an earlier run (--work)
    bool cold = false;      // drop the system's file cache before measured runs, where a bench can
};

struct Figure {
    QString name;
    double value;
    QString unit;
};

using Figures = std::vector<Figure>;
using BenchFunction = void (*)(const BenchOptions&, Figures&);

int registerBench(const char* name, BenchFunction function);

// The peak resident memory of a process in MB, from its status file under
// /proc (/proc/self/status for this one); negative where the system has none.
double peakRssMb(const QString& statusFile);
// The resident memory at this moment, the same way.
double residentMb(const QString& statusFile);

// The function is named apart from the bench: a bench may share its name
// with a namespace of the program ("search").
#define VELMORA_BENCH(name)                                                       \
    static void bench_##name(const BenchOptions&, Figures&);                      \
    static const int name##_registered = registerBench(#name, bench_##name);      \
    static void bench_##name

// Seconds since construction.
class Stopwatch {
public:
    double seconds() const
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
    }

private:
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
};

// The shortest of several runs, in seconds: on a shared machine the longer
// ones measure the other processes.
template <typename Run>
double bestSeconds(int runs, Run&& run)
{
    double best = 1e100;
    for (int i = 0; i < runs; ++i) {
        Stopwatch watch;
        run();
        best = std::min(best, watch.seconds());
    }
    return best;
}
