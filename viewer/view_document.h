// The document viewer's only entry point: shows a text file in a framed window and runs the
// key loop until the user leaves it.
#pragma once

#include <cstdint>

#include "console/string_space.h"

namespace viewer {

// The action codes a caller passes in Action. Codes 4 and 6 and above act as kActionResume,
// and codes below 0 as kActionKeepOpen.
// Open, view and close everything on Escape; also where the viewer starts over after printing.
constexpr std::int16_t kActionOneShot = 0;
// Open and view, and on Escape return with everything kept and Action set to kActionResume.
constexpr std::int16_t kActionKeepOpen = 1;
// Draw the frame again over a viewer kept open, then go on as kActionResume.
constexpr std::int16_t kActionRedrawFrame = 2;
// Go on with a viewer kept open: its lines are repainted inside the frame already shown.
constexpr std::int16_t kActionResume = 3;
// Close a viewer kept open: the screen under its frame comes back.
constexpr std::int16_t kActionClose = 5;

// FileName is trimmed and upper-cased in place; Action is read and written.
void ViewDocument(console::String& FileName, std::int16_t& Width, std::int16_t& Height,
                  std::int16_t& Color, std::int16_t& Filter, std::int16_t& Action);

}  // namespace viewer
