#pragma once
// Whether a person is watching the program's standard output or error: a
// line that is drawn again in place only makes sense on a terminal.
namespace terminal {

enum class Stream { Output, Error };

bool isTerminal(Stream stream);

}  // namespace terminal
