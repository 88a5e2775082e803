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

// Forty lines of one length ("Line 01 of a short manual."): the scroll bars stand still while
// the index of the lines grows.
inline std::string ShortManual() {
    std::string file;
    for (int k = 1; k <= 40; ++k) {
        file += "Line " + std::string(k < 10 ? "0" : "") + std::to_string(k) +
                " of a short manual.\r\n";
    }
    return file;
}

// Waits until the short manual's first line stands in the window's first row.
inline bool ShortManualShown(ProgramRun& session) {
    return session.WaitForText(2, 2, "Line 01 of a short manual.");
}

}  // namespace e2e
