// How a PC attribute byte looks on the terminal: bits 0-3 the foreground, 4-6 the background,
// bit 7 blink. Pure data; the renderer turns a look into the terminal's controls.
#pragma once

#include <cstdint>

namespace console {

// What the terminal can show, chosen once at start.
enum class ColorMode {
    Monochrome,  // no colours (or NO_COLOR set): shown as a monochrome display shows them
    Eight,       // 8 colours: bright foregrounds as bold
    Sixteen,     // 16 or more colours: every colour as itself
};

ColorMode ChooseColorMode(int colors, bool noColorRequested);

// The terminal colour (ANSI order, as terminfo's setaf takes it) of a PC colour 0-15. The PC
// counts blue, green, red in bits 0, 1, 2 and the terminal red, green, blue; bit 3 (bright)
// stays where it is.
int AnsiColor(int pcColor);

// The terminal's own colours (those of a clear, the notice, the cells outside the screen), which
// no setting of a colour equals.
constexpr int kOwnColor = -1;

struct CellLook {
    // Terminal colours (ANSI order); both kOwnColor in monochrome mode.
    int Foreground = kOwnColor;
    int Background = kOwnColor;
    bool Bold = false;
    bool Blink = false;
    bool Reverse = false;
    bool operator==(const CellLook&) const = default;
};

CellLook LookOf(std::uint8_t attribute, ColorMode mode);

}  // namespace console
