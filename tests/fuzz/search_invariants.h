// What must hold of the search: while the window stays where a match put it, the matching line
// is in the window on row MatchRow, and its text, upper-cased and prepared as the search looks
// at it, holds the search text at MatchColumn; and a search that found nothing had nothing to
// find.
#pragma once

#include "console/headless/headless_console.h"
#include "fuzz/window_invariants.h"

namespace fuzz {

// The search memory (viewer::SearchMemory()) against the viewer state and the reference.
void CheckShownMatch(const WindowOracle& oracle);

// While the box "Match not found!" is on the screen, the search text occurs in no line the
// search can examine (1 to 699).
void CheckNoMatchReported(const WindowOracle& oracle, const console::HeadlessConsole& con);

}  // namespace fuzz
