#pragma once
// Whether a person is watching the program's standard error: a line that
// is drawn again in place only makes sense on a terminal.
namespace terminal {

bool errorOutputIsTerminal();

}  // namespace terminal
