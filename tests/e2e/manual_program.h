// How the scenario tests start the program: the binary the build made, in the sandbox's work
// directory, on a pty of the given size under the given TERM and locale.
#pragma once

#include <string>
#include <vector>

#include "tests/e2e/program_run.h"

#ifndef MANUAL_BINARY
#error "MANUAL_BINARY must name the program under test"
#endif

namespace e2e {

inline SessionOptions ManualOptions(std::string term = "xterm-256color", PtySize size = {},
                                    std::vector<std::string> locale = {"LANG=C.UTF-8"}) {
    SessionOptions options;
    options.Command = {MANUAL_BINARY};
    options.Term = std::move(term);
    options.Size = size;
    options.Locale = std::move(locale);
    return options;
}

// Colours each terminfo entry offers.
inline int TerminalColours(const std::string& term) { return term == "linux" ? 8 : 256; }

}  // namespace e2e
