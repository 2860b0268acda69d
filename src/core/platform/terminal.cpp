/*
 * Tells whether standard output or error is a terminal, with _isatty on Windows and isatty
 * elsewhere, and makes a write to a closed pipe fail with EPIPE by ignoring SIGPIPE for the whole
 * process.
 */
#include "platform/terminal.h"

#include <cerrno>

#ifdef _WIN32
#include <io.h>
#include <cstdio>
#else
#include <csignal>
#include <unistd.h>
#endif

namespace platform::terminal {

bool isTerminal(Stream stream)
{
#ifdef _WIN32
    return _isatty(_fileno(stream == Stream::Output ? stdout : stderr)) != 0;
#else
    return ::isatty(stream == Stream::Output ? STDOUT_FILENO : STDERR_FILENO) == 1;
#endif
}

void surviveClosedPipes()
{
#ifndef _WIN32   // Windows has no such signal: the write fails
    // Zeroed first, so sa_flags holds nothing and sa_handler, not sa_sigaction, is the one used.
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
#endif
}

bool readerGone(int error)
{
    return error == EPIPE;
}

}  // namespace platform::terminal
