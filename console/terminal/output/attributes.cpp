// PC attribute -> terminal look: the terminal's colours in the two colour modes, and the
// monochrome rendering (normal, bold, reverse, blink) for terminals that show no colour.
#include "console/terminal/output/attributes.h"

#include <array>

namespace console {
namespace {

constexpr int kForegroundMask = 0x0F;
constexpr int kBright = 0x08;
constexpr int kBlink = 0x80;

int ForegroundOf(std::uint8_t attribute) { return attribute & kForegroundMask; }
int BackgroundOf(std::uint8_t attribute) { return (attribute >> 4) & 0x07; }

// Brightness of the 16 PC colours on a colour display (CGA levels 0x00, 0x55, 0xAA, 0xFF;
// brown is dark yellow with half its green), weighted 299 red, 587 green, 114 blue.
constexpr std::array<int, 16> kLuminance = {
    0,     19380,  99790,  119170, 50830,  70210,  100725, 170000,
    85000, 104380, 184790, 204170, 135830, 155210, 240210, 255000,
};

// A monochrome display has one colour of light: where the background is the lighter of the
// two colours the cell is shown dark on light.
CellLook MonochromeLook(std::uint8_t attribute) {
    CellLook look;
    int foreground = ForegroundOf(attribute);
    look.Bold = (foreground & kBright) != 0;
    look.Reverse = kLuminance[static_cast<std::size_t>(BackgroundOf(attribute))] >
                   kLuminance[static_cast<std::size_t>(foreground)];
    look.Blink = (attribute & kBlink) != 0;
    return look;
}

}  // namespace

ColorMode ChooseColorMode(int colors, bool noColorRequested) {
    if (noColorRequested) return ColorMode::Monochrome;
    if (colors >= 16) return ColorMode::Sixteen;
    if (colors >= 8) return ColorMode::Eight;
    return ColorMode::Monochrome;
}

int AnsiColor(int pcColor) {
    return (pcColor & 0x0A) | ((pcColor & 1) << 2) | ((pcColor >> 2) & 1);
}

CellLook LookOf(std::uint8_t attribute, ColorMode mode) {
    if (mode == ColorMode::Monochrome) return MonochromeLook(attribute);
    CellLook look;
    int foreground = ForegroundOf(attribute);
    int background = BackgroundOf(attribute);
    look.Blink = (attribute & kBlink) != 0;
    look.Background = AnsiColor(background);
    if (mode == ColorMode::Sixteen) {
        look.Foreground = AnsiColor(foreground);
        return look;
    }
    // Eight colours: the bright foregrounds are bold.
    look.Bold = (foreground & kBright) != 0;
    look.Foreground = AnsiColor(foreground & 7);
    return look;
}

}  // namespace console
