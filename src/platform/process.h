#pragma once
// Facts about the running program that only the operating system knows.
#include <QtGlobal>

namespace process {

// The address at which the program's executable is loaded.
quintptr imageBase();

// The operating system's identifier of the calling thread.
quint64 currentThreadId();

}  // namespace process
