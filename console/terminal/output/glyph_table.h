// The bytes each code page 437 byte goes out as: UTF-8, or in a locale without it a character
// of the terminal's line-drawing set (acsc) where the set holds the glyph, and ASCII otherwise.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "console/terminal/common/terminal_capabilities.h"

namespace console {

struct Glyph {
    std::array<char, 4> Bytes{};
    std::uint8_t Length = 0;
    bool LineDrawing = false;  // sent inside the line-drawing set
};

using GlyphTable = std::array<Glyph, 256>;

// The glyphs for the terminal's controls. In UTF-8 every glyph is itself, and the controls'
// line-drawing switches are emptied: the set is never entered or left.
GlyphTable BuildGlyphs(TerminalControls& controls, bool unicode);

}  // namespace console
