#include "platform/childusage.h"

#ifndef _WIN32
#include <sys/resource.h>
#endif

namespace childusage {

double peakResidentMb()
{
#ifdef _WIN32
    return -1;   // a finished child's peak is known only through its own handle
#else
    struct rusage usage;
    if (getrusage(RUSAGE_CHILDREN, &usage) != 0)
        return -1;
#ifdef __APPLE__
    return double(usage.ru_maxrss) / (1024.0 * 1024.0);   // bytes there
#else
    return double(usage.ru_maxrss) / 1024.0;   // kilobytes
#endif
#endif
}

}  // namespace childusage
