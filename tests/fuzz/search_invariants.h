// What must hold of the search's memory once a match is on show: while the window stays where
// the match put it, the matching line is in the window on row MatchRow, and its text, upper-cased
// and prepared as the search looks at it, holds the search text at MatchColumn.
#pragma once

#include "fuzz/window_invariants.h"

namespace fuzz {

// The search memory (viewer::SearchMemory()) against the viewer state and the reference.
void CheckShownMatch(const WindowOracle& oracle);

}  // namespace fuzz
