// The program's program-wide state as at its start, so that every test and every fuzz input
// begins clean. Each owner keeps its own reset; this is the one list of them.
#pragma once

namespace testing_support {

// The viewer's state and search memory, the text screen's video state, the field editor, the
// file routines' error number, the files by handle (positions, what was read ahead, the call
// counts) and the string space's size. Open files stay open: close them first.
void ResetProgramState();

}  // namespace testing_support
