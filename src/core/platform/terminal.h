#pragma once
// Whether a person is watching the program's standard output or error: a
// line that is drawn again in place only makes sense on a terminal. And
// what becomes of a write whose reader went away.
namespace platform::terminal {

enum class Stream { Output, Error };

bool isTerminal(Stream stream);

// A write to a pipe whose reader went away (closed early, as `| head -1`
// closes it) fails with an error instead of ending the program, so that it
// ends as it chooses. For the whole process.
void surviveClosedPipes();
// That error, from errno right after the write that failed.
bool readerGone(int error);

}  // namespace platform::terminal
