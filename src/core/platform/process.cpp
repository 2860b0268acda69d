#include "platform/process.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <link.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace platform::process {

#ifdef _WIN32

quintptr imageBase()
{
    return reinterpret_cast<quintptr>(GetModuleHandleW(nullptr));
}

quint64 currentThreadId()
{
    return GetCurrentThreadId();
}

qint64 threadStorageReads()
{
    return -1;   // the thread's I/O counters do not tell cache hits from disk reads
}

#else

// The first object that the loader reports is the executable; its lowest
// loaded segment is where its image begins.
static int firstObject(dl_phdr_info* info, size_t, void* data)
{
    ElfW(Addr) lowest = ~ElfW(Addr)(0);
    for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        if (segment.p_type == PT_LOAD && segment.p_vaddr < lowest)
            lowest = segment.p_vaddr;
    }
    const long page = sysconf(_SC_PAGESIZE);
    const ElfW(Addr) start = lowest == ~ElfW(Addr)(0) ? 0 : lowest & ~ElfW(Addr)(page - 1);
    *static_cast<quintptr*>(data) = quintptr(info->dlpi_addr + start);
    return 1;
}

quintptr imageBase()
{
    quintptr base = 0;
    dl_iterate_phdr(firstObject, &base);
    return base;
}

quint64 currentThreadId()
{
    return quint64(syscall(SYS_gettid));
}

qint64 threadStorageReads()
{
    struct rusage usage;
    if (getrusage(RUSAGE_THREAD, &usage) != 0)
        return -1;
    return usage.ru_inblock;
}

#endif

}  // namespace platform::process
