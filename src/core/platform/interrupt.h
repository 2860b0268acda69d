#pragma once
// Ctrl-C and a request to end (SIGINT, SIGTERM; on Windows the console's
// Ctrl-C, Ctrl-Break and close) set a stop flag instead of ending the
// program, so that a run ends after the file it is on, with its run folder
// whole. A call waiting when the request comes is cut short (EINTR); a
// second request ends the program at once. Only the flag is touched in the
// handler, but for that second request.
#include <atomic>

namespace platform::interrupt {

// While one lives, those requests set `flag`; the handlers before are
// restored when it goes. One at a time.
class StopOnInterrupt {
public:
    explicit StopOnInterrupt(std::atomic<bool>& flag);
    ~StopOnInterrupt();
    StopOnInterrupt(const StopOnInterrupt&) = delete;
    StopOnInterrupt& operator=(const StopOnInterrupt&) = delete;

    // A request came while it lived.
    bool interrupted() const;
};

}  // namespace platform::interrupt
