#pragma once
// Facts about the running program that only the operating system knows.
#include <QtGlobal>

namespace platform::process {

// The address at which the program's executable is loaded.
quintptr imageBase();

// The operating system's identifier of the calling thread.
quint64 currentThreadId();

// Blocks the calling thread has read from storage so far: it grows only for
// reads the system's file cache could not answer. Negative where the system
// does not tell.
qint64 threadStorageReads();

}  // namespace platform::process
