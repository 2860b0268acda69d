#include "platform/terminal.h"

#ifdef _WIN32
#include <io.h>
#include <cstdio>
#else
#include <unistd.h>
#endif

namespace terminal {

bool isTerminal(Stream stream)
{
#ifdef _WIN32
    return _isatty(_fileno(stream == Stream::Output ? stdout : stderr)) != 0;
#else
    return ::isatty(stream == Stream::Output ? STDOUT_FILENO : STDERR_FILENO) == 1;
#endif
}

}  // namespace terminal
