// PC attributes on the terminal: the colours of every attribute in both colour modes against
// the PC palette written out by name, and the monochrome rules.
#include <gtest/gtest.h>

#include <set>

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
    std::set<int> pairs;
    for (int attribute = 0; attribute < 256; ++attribute) {
        SCOPED_TRACE(attribute);
        CellLook look = LookOf(static_cast<std::uint8_t>(attribute), ColorMode::Sixteen);
        ASSERT_GE(look.Pair, 1);
        ASSERT_LT(look.Pair, PairCount(ColorMode::Sixteen));
        PairColors colors = ColorsOfPair(look.Pair, ColorMode::Sixteen);
        EXPECT_EQ(colors.Foreground, kPcInCurses[attribute & 15]);
        EXPECT_EQ(colors.Background, kPcInCurses[(attribute >> 4) & 7]);
        EXPECT_EQ(look.Blink, attribute >= 128);
        EXPECT_FALSE(look.Bold);
        EXPECT_FALSE(look.Reverse);
        pairs.insert(look.Pair);
    }
    EXPECT_EQ(pairs.size(), 128u);  // blink shares the pair of its colours
}

TEST(Attributes, EightColoursShowBrightForegroundsAsBold) {
    for (int attribute = 0; attribute < 256; ++attribute) {
        SCOPED_TRACE(attribute);
        CellLook look = LookOf(static_cast<std::uint8_t>(attribute), ColorMode::Eight);
        // Pair 0 is the terminal's own colours, which no cell takes: light grey on black is
        // sent as such, so that a terminal with a light background still shows it.
        ASSERT_GE(look.Pair, 1);
        ASSERT_LT(look.Pair, PairCount(ColorMode::Eight));
        PairColors colors = ColorsOfPair(look.Pair, ColorMode::Eight);
        EXPECT_EQ(colors.Foreground, kPcInCurses[attribute & 7]);
        EXPECT_EQ(colors.Background, kPcInCurses[(attribute >> 4) & 7]);
        EXPECT_EQ(look.Bold, (attribute & 8) != 0);
        EXPECT_EQ(look.Blink, attribute >= 128);
    }
    EXPECT_EQ(LookOf(0x07, ColorMode::Eight).Pair, LookOf(0x0F, ColorMode::Eight).Pair);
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
        EXPECT_EQ(look, (CellLook{0, c.Bold, c.Blink, c.Reverse}));
    }
}

TEST(Attributes, ColourModeFollowsWhatTheTerminalHas) {
    struct Case {
        int Colors, Pairs;
        bool NoColor;
        ColorMode Expected;
    };
    const Case cases[] = {
        {256, 65536, false, ColorMode::Sixteen},  // xterm-256color, tmux-256color
        {16, 256, false, ColorMode::Sixteen},
        {8, 64, false, ColorMode::Eight},   // xterm, screen, linux
        {16, 64, false, ColorMode::Eight},  // too few pairs for one per combination
        {8, 32, false, ColorMode::Monochrome},
        {-1, -1, false, ColorMode::Monochrome},     // vt220: no colours
        {256, 65536, true, ColorMode::Monochrome},  // NO_COLOR
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Colors << " colours, " << c.Pairs << " pairs");
        EXPECT_EQ(ChooseColorMode(c.Colors, c.Pairs, c.NoColor), c.Expected);
    }
}

}  // namespace
}  // namespace console
