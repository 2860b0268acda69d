/*
 * Tells whether standard error is attached to a terminal, with the C runtime's isatty on each
 * platform.
 */
#include "platform/terminal.h"

#ifdef _WIN32
#include <io.h>
#include <cstdio>
#else
#include <unistd.h>
#endif

namespace terminal {

bool errorOutputIsTerminal()
{
#ifdef _WIN32
    return _isatty(_fileno(stderr)) != 0;
#else
    return ::isatty(STDERR_FILENO) == 1;
#endif
}

}  // namespace terminal
