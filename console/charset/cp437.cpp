// Code page 437 tables: the IBM glyphs of all 256 bytes and the stand-ins for terminals
// whose locale cannot show them.
#include "console/charset/cp437.h"

#include <array>
#include <string_view>

namespace console {
namespace {

// The glyphs in byte order, 16 to a row. Byte 0 is the blank the PC shows for it.
constexpr std::array<char32_t, 256> kGlyphs = {
    // 0x00: the graphic set of the control slots
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  //
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  //
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  //
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  //
    // 0x20 to 0x7E: ASCII
    0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x2B, 0x2C, 0x2D, 0x2E, 0x2F,
    0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F,
    0x40, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F,
    0x50, 0x51, 0x52, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x5B, 0x5C, 0x5D, 0x5E, 0x5F,
    0x60, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x6F,
    0x70, 0x71, 0x72, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0x7B, 0x7C, 0x7D, 0x7E,
    // 0x7F: the house
    0x2302,
    // 0x80: accented letters and currency
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  //
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  //
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  //
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  //
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  //
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  //
    // 0xB0: shades, then the box-drawing set
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  //
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  //
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  //
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  //
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  //
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  //
    // 0xE0: Greek letters and mathematics
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  //
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  //
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  //
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  //
};

// ASCII stand-ins by byte, for the bytes without a line-drawing stand-in: the nearest letter
// without its accent, arrows as ^ v < >, other symbols as a look-alike or '*'.
constexpr std::string_view kAscii =
    " oo****.#o#*****><|!PS_|^v><L-^v"  // 0x00
    " !\"#$%&'()*+,-./0123456789:;<=>?"
    "@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_"
    "`abcdefghijklmnopqrstuvwxyz{|}~^"
    "CueaaaaceeeiiiAAEaAooouuyOUcLYPf"   // 0x80
    "aiounNao?--%%!<>"                   // 0xA0
    "################################"   // 0xB0 to 0xCF: always line drawing
    "################"                   // 0xD0 to 0xDF: always line drawing
    "aBGpSsutFOOd8fen=+><()/~o..vn2# ";  // 0xE0

// Line-drawing stand-ins for 0xB0 to 0xDF. Double and mixed lines become the single-line
// form of the same shape; the shades a checker board, the blocks a solid block.
constexpr std::string_view kLineDrawing =
    "aaaxuuukkuxkjjjk"   // 0xB0 ░ ▒ ▓ │ ┤ ╡ ╢ ╖ ╕ ╣ ║ ╗ ╝ ╜ ╛ ┐
    "mvwtqnttmlvwtqnv"   // 0xC0 └ ┴ ┬ ├ ─ ┼ ╞ ╟ ╚ ╔ ╩ ╦ ╠ ═ ╬ ╧
    "vwwmmllnnjl0aaaa";  // 0xD0 ╨ ╤ ╥ ╙ ╘ ╒ ╓ ╫ ╪ ┘ ┌ █ ▄ ▌ ▐ ▀

constexpr int kLineDrawingFirst = 0xB0;

// The other glyphs that some terminals' line-drawing sets hold (the Linux console's and
// screen's hold the arrows, xterm's the diamond and the degree sign but no arrows).
struct SymbolStandIn {
    std::uint8_t Byte;
    char Letter;
};
constexpr std::array<SymbolStandIn, 17> kSymbols = {{
    {0x04, '`'},  // ♦ diamond
    {0x07, '~'},  // • bullet
    {0x10, '+'},  // ► arrow pointing right
    {0x11, ','},  // ◄ arrow pointing left
    {0x18, '-'},  // ↑ arrow pointing up
    {0x19, '.'},  // ↓ arrow pointing down
    {0x1A, '+'},  // →
    {0x1B, ','},  // ←
    {0x1E, '-'},  // ▲
    {0x1F, '.'},  // ▼
    {0x9C, '}'},  // £
    {0xE3, '{'},  // π
    {0xF1, 'g'},  // ±
    {0xF2, 'z'},  // ≥
    {0xF3, 'y'},  // ≤
    {0xF8, 'f'},  // ° degree
    {0xFA, '~'},  // · middle dot
}};

// The ASCII stand-in of a line-drawing letter, for a terminal whose set lacks it.
char AsciiOfLineDrawing(char letter) {
    switch (letter) {
        case 'q':
            return '-';
        case 'x':
            return '|';
        case 'a':
        case '0':
            return '#';
        default:
            return '+';
    }
}

static_assert(kAscii.size() == 256);
static_assert(kLineDrawing.size() == 48);

}  // namespace

char32_t Cp437ToUnicode(std::uint8_t byte) { return kGlyphs[byte]; }

char32_t Cp437DisplayCodePoint(std::uint8_t byte) { return byte == 0xFF ? U' ' : kGlyphs[byte]; }

std::optional<std::uint8_t> UnicodeToCp437(char32_t codePoint) {
    if (codePoint >= 0x20 && codePoint < 0x7F) return static_cast<std::uint8_t>(codePoint);
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
        if (kGlyphs[static_cast<std::size_t>(byte)] == codePoint) {
            return static_cast<std::uint8_t>(byte);
        }
    }
    return std::nullopt;
}

NarrowGlyph Cp437NarrowGlyph(std::uint8_t byte) {
    int lineIndex = byte - kLineDrawingFirst;
    if (lineIndex >= 0 && lineIndex < static_cast<int>(kLineDrawing.size())) {
        char letter = kLineDrawing[static_cast<std::size_t>(lineIndex)];
        return {letter, AsciiOfLineDrawing(letter)};
    }
    for (const SymbolStandIn& symbol : kSymbols) {
        if (symbol.Byte == byte) return {symbol.Letter, kAscii[byte]};
    }
    return {0, kAscii[byte]};
}

}  // namespace console
