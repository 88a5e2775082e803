// The program shell: puts the program-wide error trap in force, checks that the manual can be
// opened, runs the viewer once with the standard geometry, and ends the program. Every error
// that no inner trap handles ends in the start-up error screen.
#pragma once

#include <cstdint>

#include "console/string_space.h"

namespace shell {

using ViewerProcedure = void (*)(console::String&, std::int16_t&, std::int16_t&, std::int16_t&,
                                 std::int16_t&, std::int16_t&);

// Runs the program on the current console and returns when it ends (exit status 0). The
// viewer is the document viewer unless a test hands in a stand-in.
void ProgramStart(ViewerProcedure view = nullptr);

// Selects the text screen, runs the viewer on "manual.txt" and clears the screen after it.
void RunViewer(ViewerProcedure view);

// The trap: clears the screen, explains the failure in three lines chosen by the error number,
// asks for a key and, after it, clears the screen again.
void StartupErrorScreen(int errorNumber);

}  // namespace shell
