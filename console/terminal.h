// The console on the real terminal, as the program's entry takes it: opening it takes the
// terminal over and makes it the current console; its end gives the terminal back exactly as
// it was found.
#pragma once

#include <memory>
#include <string>

#include "console/console.h"

namespace console {

// Thrown from a key read when the terminal has gone away (hung up, closed, reads failing). It
// is no std::exception, so no error trap of the program takes it for a numbered error.
struct TerminalLost {};

// Takes over the terminal on standard input and output. Nothing, and the reason in one line,
// when there is no terminal the program can drive (standard input or output is none, TERM is
// unset, unknown or a type that cannot show a full screen).
std::unique_ptr<Console> OpenTerminal(std::string& whyNot);

}  // namespace console
