// Checks that compare what the terminal shows with what the PC screen held, each returning ""
// when it holds and a description of the difference otherwise (for EXPECT_EQ(..., "")).
#pragma once

#include <termios.h>

#include <string>

#include "tests/e2e/program_run.h"

namespace e2e {

// The terminal's palette index of a PC colour (0-7): the two number the colours differently
// in bits 0 and 2 (PC 1 is blue, terminal 1 is red).
int TerminalIndexOfPcColour(int pcColour);

// Whether a cell shows PC foreground 0-15 on background 0-7 explicitly. With 256 colours the
// bright foregrounds 8-15 are palette entries 8-15; with 8 colours they are 0-7 in bold.
std::string ColourMismatch(const ScreenCell& cell, int pcForeground, int pcBackground,
                           int terminalColours);

// The fields of two sets of terminal modes that differ.
std::string ModesDifference(const termios& before, const termios& after);

// Whether the program has given the terminal back as it found it: main screen, cursor
// visible, the pty's modes as before the start, and cursor keys in normal mode again.
std::string TerminalNotGivenBack(ProgramRun& session);

}  // namespace e2e
