/*
 * A process-wide counter behind an on/off flag: countTests zeroes and arms it, noteTest adds one
 * only while armed, and testsCounted reads it.
 */
#include "search/testcount.h"

#include <atomic>

namespace search {

namespace {

std::atomic<bool> counting{false};
std::atomic<int> counted{0};

}  // namespace

void countTests(bool on)
{
    counted.store(0, std::memory_order_relaxed);
    counting.store(on, std::memory_order_relaxed);
}

int testsCounted()
{
    return counted.load(std::memory_order_relaxed);
}

void noteTest()
{
    if (counting.load(std::memory_order_relaxed))
        counted.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace search
