// Code page 437, the PC's character set, and the ways the terminal shows it: every byte as its
// Unicode glyph in a UTF-8 locale, or as a line-drawing or ASCII stand-in in any other locale.
// The tables are pure data; the screen writer turns a stand-in into the terminal's bytes.
#pragma once

#include <cstdint>
#include <optional>

namespace console {

// The glyph of a code page 437 byte, the whole IBM graphic set: 1 is U+263A, 127 is U+2302,
// 255 is U+00A0. Byte 0 (nothing drawn on the PC) is a blank, U+0020.
char32_t Cp437ToUnicode(std::uint8_t byte);

// What the terminal is sent for a byte: byte 255 shows as a blank like byte 0, so that no
// terminal sees a no-break space where the PC showed an empty cell.
char32_t Cp437DisplayCodePoint(std::uint8_t byte);

// The byte whose glyph a typed character is, for the characters a keyboard can type into the
// program: the printable ASCII range and 128 to 255. Nothing for a code point whose only byte
// is a control slot (1 to 31, 127) and for one outside the code page.
std::optional<std::uint8_t> UnicodeToCp437(char32_t codePoint);

// A stand-in for a locale without UTF-8: where the terminal's line-drawing set holds the glyph,
// its VT100 letter there (q horizontal, x vertical, l k m j corners, t u v w tees, n cross, a
// checker board, 0 solid block, ` diamond, arrows + , - .), and always the nearest plain ASCII
// character for a terminal whose set lacks it.
struct NarrowGlyph {
    char LineDrawing = 0;  // the VT100 letter, or 0 where no set has the glyph
    char Ascii = ' ';
    bool operator==(const NarrowGlyph&) const = default;
};

NarrowGlyph Cp437NarrowGlyph(std::uint8_t byte);

}  // namespace console
