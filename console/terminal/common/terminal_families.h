// The families of terminals, known by the start of their TERM value, and what each family does
// that its terminfo description does not say. Every guess made from TERM lives here, so that
// the terminal's input and output agree on which family a terminal belongs to.
#pragma once

#include <initializer_list>
#include <string_view>

namespace console {

// Whether a TERM value names one of a family of terminals, by the start of its name.
bool TermStartsWithAny(std::string_view term, std::initializer_list<std::string_view> prefixes);

// The PC's own console sets (the Linux console, PC ANSI terminals), which draw the arrows and
// the block of their line-drawing sets.
bool DrawsPcLineDrawing(std::string_view term);

// Terminals that know the alternate-scroll mode (DECSET 1007).
bool KnowsAlternateScroll(std::string_view term);

// Terminals that take cursor styles (DECSCUSR) without saying so in terminfo (no Ss).
bool KnowsCursorStyles(std::string_view term);

}  // namespace console
