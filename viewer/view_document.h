// The document viewer's only entry point: shows a text file in a framed window and runs the
// key loop until the user leaves it.
#pragma once

#include <cstdint>

#include "console/string_space.h"

namespace viewer {

// FileName is trimmed and upper-cased in place; Action is read and written.
void ViewDocument(console::String& FileName, std::int16_t& Width, std::int16_t& Height,
                  std::int16_t& Color, std::int16_t& Filter, std::int16_t& Action);

}  // namespace viewer
