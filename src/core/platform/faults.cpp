/*
 * Keeps the faults that tests set in file-scope state: the faults setters store a fault, and the
 * platform code asks the detail functions whether it applies at each read, write, flush, replace
 * or folder step. The read predicate is guarded by a mutex, while flags and counters are atomics
 * that are read without a lock. The hooks are plain functions with no guard, so they are only
 * changed between runs. clear() puts every fault back to none.
 */
#include "platform/faults.h"

#include "platform/filestamp.h"
#include "platform/osfile.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>

namespace {
std::mutex readFailureLock;
std::function<bool(const QString&)> readFailure;
// Set together with readFailure under its lock, so that readFails can answer false without locking
// when no predicate is set.
std::atomic<bool> anyReadFailure{false};   // spares the lock on every read
// Bytes still allowed to be written. A negative value means no limit, and consumeAllowance never
// takes it below zero.
std::atomic<qint64> writeLimit{-1};
std::atomic<bool> dieAtLimit{false};
std::atomic<bool> ownerRefused{false};
std::function<void(const QString&)> beforeReplace;   // set by tests between runs only
std::function<void(const QString&)> afterExchange;   // likewise
std::function<void(const QString&)> beforeEmpty;     // likewise
std::function<void(const QString&)> beforeLock;      // likewise
std::function<void(const platform::FileStamp&)> beforeFolderFlush;   // likewise
std::atomic<bool> noExchange{false};
std::atomic<int> flushFailures{0};
std::atomic<bool> lostNotices{false};
}  // namespace

namespace platform::faults {

void setReadFailure(std::function<bool(const QString& path)> failsFor)
{
    const std::lock_guard lock(readFailureLock);
    anyReadFailure = bool(failsFor);
    readFailure = std::move(failsFor);
}

void setWriteLimit(qint64 bytes, bool thenDie)
{
    // Stored before the limit, so a writer that sees the new limit also sees the matching die
    // flag.
    dieAtLimit = thenDie;
    writeLimit = bytes;
}

void setOwnerChangeRefused(bool refused)
{
    ownerRefused = refused;
}

void setBeforeReplace(std::function<void(const QString& path)> hook)
{
    beforeReplace = std::move(hook);
}

void setBeforeEmptying(std::function<void(const QString& folder)> hook)
{
    beforeEmpty = std::move(hook);
}

void setBeforeLockingNew(std::function<void(const QString& name)> hook)
{
    beforeLock = std::move(hook);
}

void setAfterExchange(std::function<void(const QString& path)> hook)
{
    afterExchange = std::move(hook);
}

void setBeforeFolderFlush(std::function<void(const FileStamp& folder)> hook)
{
    beforeFolderFlush = std::move(hook);
}

void setExchangeMissing(bool missing)
{
    noExchange = missing;
}

void setFlushFailures(int count)
{
    flushFailures = count;
}

void loseNotices()
{
    lostNotices = true;
}

void clear()
{
    lostNotices = false;
    setFlushFailures(0);
    setBeforeReplace({});
    setAfterExchange({});
    setBeforeFolderFlush({});
    setBeforeLockingNew({});
    setBeforeEmptying({});
    setExchangeMissing(false);
    setReadFailure({});
    setWriteLimit(-1);
    setOwnerChangeRefused(false);
}

}  // namespace platform::faults

namespace platform::detail {

bool readFaultsSet()
{
    return anyReadFailure;
}

bool readFails(const QString& path)
{
    if (!anyReadFailure)
        return false;
    const std::lock_guard lock(readFailureLock);
    return readFailure && readFailure(path);
}

qint64 writeAllowance()
{
    return writeLimit;
}

void consumeAllowance(qint64 bytes, bool complete)
{
    qint64 left = writeLimit;
    // Retries until it stores the lowered value, clamped at zero: a limit of 100 and a 150-byte
    // write leave 0. When the limit is negative, nothing is stored.
    while (left >= 0 && !writeLimit.compare_exchange_weak(left, std::max<qint64>(0, left - bytes))) {
    }
    // Ends the process at once, with no destructors or buffered output run, as a kill would.
    if (!complete && dieAtLimit)
        std::_Exit(137);
}

void beforeReplacing(const QString& path)
{
    if (beforeReplace)
        beforeReplace(path);
}

void beforeEmptying(const QString& folder)
{
    if (beforeEmpty)
        beforeEmpty(folder);
}

void beforeLockingNew(const QString& name)
{
    if (beforeLock)
        beforeLock(name);
}

void afterExchanging(const QString& path)
{
    if (afterExchange)
        afterExchange(path);
}

bool folderFlushWatched()
{
    return bool(beforeFolderFlush);
}

void beforeFlushingFolder(const FileStamp& folder)
{
    if (beforeFolderFlush)
        beforeFolderFlush(folder);
}

bool exchangeMissing()
{
    return noExchange;
}

bool flushFails()
{
    int left = flushFailures;
    // With count 2, three calls return true, true, false.
    while (left > 0 && !flushFailures.compare_exchange_weak(left, left - 1)) {
    }
    return left > 0;
}

bool noticesLost()
{
    // The relaxed load spares a write when nothing is set. The exchange lets only one caller see
    // true.
    return lostNotices.load(std::memory_order_relaxed) && lostNotices.exchange(false);
}

bool ownerChangeRefused()
{
    return ownerRefused;
}

}  // namespace platform::detail
