// How a PC attribute byte looks on the terminal: bits 0-3 the foreground, 4-6 the background,
// bit 7 blink. Pure data; the renderer turns a look into the terminal's controls.
#pragma once

#include <cstdint>

namespace console {

// What the terminal can show, chosen once at start.
enum class ColorMode {
    Monochrome,  // no colours (or NO_COLOR set): shown as a monochrome display shows them
    Eight,       // 8 colours, 64 pairs: bright foregrounds as bold
    Sixteen,     // 16 or more colours and at least 129 pairs: one pair per combination
};

ColorMode ChooseColorMode(int colors, int pairs, bool noColorRequested);

// The terminal colour (ANSI order, as terminfo's setaf takes it) of a PC colour 0-15. The PC
// counts blue, green, red in bits 0, 1, 2 and the terminal red, green, blue; bit 3 (bright)
// stays where it is.
int AnsiColor(int pcColor);

struct CellLook {
    int Pair = 0;  // colour pair; 0 in monochrome mode
    bool Bold = false;
    bool Blink = false;
    bool Reverse = false;
    bool operator==(const CellLook&) const = default;
};

CellLook LookOf(std::uint8_t attribute, ColorMode mode);

// The colours of a pair that LookOf hands out, for setting the pairs up at start.
struct PairColors {
    int Foreground;
    int Background;
};

// The cells' pairs are 1 .. PairCount(mode) - 1; pair 0 stands for the terminal's own colours
// (the blanks of a clear, the notice, the cells outside the screen).
constexpr int kMostColorPairs = 129;
int PairCount(ColorMode mode);
PairColors ColorsOfPair(int pair, ColorMode mode);

}  // namespace console
