// PC attributes on the terminal: the colours of every attribute in both colour modes against
// the PC palette written out by name, and the monochrome rules.
#include <gtest/gtest.h>

#include "console/terminal/output/attributes.h"

namespace console {
namespace {

// Curses colour numbers: black 0, red 1, green 2, yellow 3, blue 4, magenta 5, cyan 6, white 7,
// and 8 to 15 their bright forms. The PC's 16 colours, in the PC's order, are:
constexpr int kPcInCurses[16] = {
    0,      // black
    4,      // blue
    2,      // green
    6,      // cyan
    1,      // red
    5,      // magenta
    3,      // brown (dark yellow)
    7,      // light grey
    8 + 0,  // dark grey
    8 + 4,  // light blue
    8 + 2,  // light green
    8 + 6,  // light cyan
    8 + 1,  // light red
    8 + 5,  // light magenta
    8 + 3,  // yellow
    8 + 7,  // bright white
};

TEST(Attributes, PcColoursBecomeCursesColours) {
    for (int pc = 0; pc < 16; ++pc) {
        SCOPED_TRACE(pc);
        EXPECT_EQ(AnsiColor(pc), kPcInCurses[pc]);
    }
}

TEST(Attributes, SixteenColoursGiveEveryAttributeItsOwnColours) {
    for (int attribute = 0; attribute < 256; ++attribute) {
        SCOPED_TRACE(attribute);
        CellLook look = LookOf(static_cast<std::uint8_t>(attribute), ColorMode::Sixteen);
        EXPECT_EQ(look.Foreground, kPcInCurses[attribute & 15]);
        EXPECT_EQ(look.Background, kPcInCurses[(attribute >> 4) & 7]);
        EXPECT_EQ(look.Blink, attribute >= 128);
        EXPECT_FALSE(look.Bold);
        EXPECT_FALSE(look.Reverse);
    }
}

TEST(Attributes, EightColoursShowBrightForegroundsAsBold) {
    for (int attribute = 0; attribute < 256; ++attribute) {
        SCOPED_TRACE(attribute);
        CellLook look = LookOf(static_cast<std::uint8_t>(attribute), ColorMode::Eight);
        // No cell takes the terminal's own colours: light grey on black is sent as such, so
        // that a terminal with a light background still shows it.
        EXPECT_EQ(look.Foreground, kPcInCurses[attribute & 7]);
        EXPECT_EQ(look.Background, kPcInCurses[(attribute >> 4) & 7]);
        EXPECT_EQ(look.Bold, (attribute & 8) != 0);
        EXPECT_EQ(look.Blink, attribute >= 128);
    }
    EXPECT_NE(LookOf(0x07, ColorMode::Eight), CellLook{});
}

TEST(Attributes, MonochromeShowsBrightnessReverseAndBlink) {
    struct Case {
        int Attribute;
        bool Bold, Reverse, Blink;
    };
    const Case cases[] = {
        {0x07, false, false, false},  // light grey on black: normal
        {0x0F, true, false, false},   // bright white on black
        {0x1F, true, false, false},   // the window colour: bright white on blue
        {0x17, false, false, false},  // grey on blue
        {0x70, false, true, false},   // black on grey: reverse
        {0x71, false, true, false},   // the scroll bars: blue on grey
        {0x78, true, true, false},    // dark grey on grey
        {0x10, false, true, false},   // black on blue: the background is the lighter
        {0x24, false, true, false},   // red on green
        {0x42, false, false, false},  // green on red
        {0x11, false, false, false},  // blue on blue: neither is lighter
        {0x08, true, false, false},   // the shadows: dark grey on black
        {0x87, false, false, true},   // blinking grey on black
        {0xF0, false, true, true},    // blinking black on grey
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Attribute);
        CellLook look = LookOf(static_cast<std::uint8_t>(c.Attribute), ColorMode::Monochrome);
        EXPECT_EQ(look, (CellLook{kOwnColor, kOwnColor, c.Bold, c.Blink, c.Reverse}));
    }
}

TEST(Attributes, ColourModeFollowsWhatTheTerminalHas) {
    struct Case {
        int Colors;
        bool NoColor;
        ColorMode Expected;
    };
    const Case cases[] = {
        {256, false, ColorMode::Sixteen},  // xterm-256color, tmux-256color
        {16, false, ColorMode::Sixteen},
        {0x1000000, false, ColorMode::Sixteen},  // xterm-direct
        {8, false, ColorMode::Eight},            // xterm, screen, linux
        {2, false, ColorMode::Monochrome},
        {-1, false, ColorMode::Monochrome},  // vt220: no colours
        {256, true, ColorMode::Monochrome},  // NO_COLOR
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Colors << " colours");
        EXPECT_EQ(ChooseColorMode(c.Colors, c.NoColor), c.Expected);
    }
}

}  // namespace
}  // namespace console
