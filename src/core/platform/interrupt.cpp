#include "platform/interrupt.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#endif

namespace platform::interrupt {
namespace {

std::atomic<std::atomic<bool>*> g_flag = nullptr;
std::atomic<bool> g_interrupted = false;
static_assert(std::atomic<std::atomic<bool>*>::is_always_lock_free, "read in a signal handler");

void request()
{
    g_interrupted.store(true);
    if (std::atomic<bool>* flag = g_flag.load())
        flag->store(true);
}

#ifdef _WIN32

BOOL WINAPI onConsoleEvent(DWORD event)
{
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
        request();
        return TRUE;
    default:
        return FALSE;
    }
}

#else

struct sigaction g_before[2];
constexpr int kSignals[2] = {SIGINT, SIGTERM};

extern "C" void onSignal(int signal)
{
    // A second request ends the program as if no handler were there: the
    // first may have come while a call was retried, not cut short.
    if (g_interrupted.load()) {
        struct sigaction ending = {};
        ending.sa_handler = SIG_DFL;
        sigemptyset(&ending.sa_mask);
        sigaction(signal, &ending, nullptr);
        raise(signal);
        return;
    }
    request();
}

#endif

}  // namespace

StopOnInterrupt::StopOnInterrupt(std::atomic<bool>& flag)
{
    g_interrupted.store(false);
    g_flag.store(&flag);
#ifdef _WIN32
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
#else
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: an open or read waiting on a file another account
    // controls (a FIFO in a file's place) fails with EINTR, and the run stops.
    action.sa_flags = 0;
    for (int i = 0; i < 2; ++i)
        sigaction(kSignals[i], &action, &g_before[i]);
#endif
}

StopOnInterrupt::~StopOnInterrupt()
{
#ifdef _WIN32
    SetConsoleCtrlHandler(onConsoleEvent, FALSE);
#else
    for (int i = 0; i < 2; ++i)
        sigaction(kSignals[i], &g_before[i], nullptr);
#endif
    g_flag.store(nullptr);
}

bool StopOnInterrupt::interrupted() const
{
    return g_interrupted.load();
}

}  // namespace platform::interrupt
