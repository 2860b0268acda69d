// How long a file is taken to be possibly in the middle of a save.

#include "platform/filestamp.h"
#include "platform/quietperiod.h"

#include <QDateTime>

#include <atomic>

namespace platform {

namespace {

std::atomic<qint64> quietMs{0};

}  // namespace

void setQuietPeriod(qint64 ms)
{
    quietMs = ms;
}

qint64 quietPeriod()
{
    return quietMs;
}

// A server that writes a file in pieces changes its time with each piece:
// a file changed within the quiet period may be between two of them.
bool withinQuietPeriod(const FileStamp& stamp)
{
    const qint64 quiet = quietMs;
    if (quiet <= 0 || !stamp.exists)
        return false;
    const qint64 sinceMs = (QDateTime::currentMSecsSinceEpoch() * 1000000 - stamp.modifiedNs) / 1000000;
    return sinceMs > -quiet && sinceMs < quiet;
}

}  // namespace platform
