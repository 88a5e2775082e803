// Line preparation: every line that the viewer reads is prepared before it is shown, measured
// or searched. Tabs become blanks up to the next stop every 8 columns; with the viewer's
// filter on, bit 7 of every character is cleared and control characters become blanks.
#pragma once

#include <cstdint>

#include "console/string_space.h"

namespace viewer {

// Text with every tab replaced by the blanks that bring the next character onto the next tab
// stop (positions 1, 1 + TabWidth, 1 + 2 TabWidth, ... counted from the line's first
// character). A line with a tab is cut at its first character of code 0. TabWidth >= 1. An
// expansion longer than a string can be (32,767 characters) throws std::length_error.
console::String ExpandTabs(const console::String& Text, std::int16_t TabWidth);

// Replaces Text by its prepared form: tabs expanded at width 8, then, when Filter is not 0,
// bit 7 cleared and codes 0 to 31 made blanks, in that order.
void PrepareLine(console::String& Text, std::int16_t Filter);

}  // namespace viewer
