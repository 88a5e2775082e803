// What the terminal console sends, read back through the tests' terminal emulator: every
// byte's glyph in its cell, the PC colours in both colour modes (direct-colour types among
// them) and in monochrome, the screen at 24 rows, the notice of a too-small terminal, centred
// in its own colours, the cursor, the line-drawing fallback of a locale without UTF-8 (the
// bullets among it), and nothing sent when nothing changed. The output goes to a file, so
// no terminal is needed.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "console/charset/cp437.h"
#include "emulated_terminal.h"

namespace console {
namespace {

using emulation::BackgroundIndex;
using emulation::EmulatedTerminal;
using emulation::ForegroundIndex;
using emulation::kPcInCurses;
using emulation::ScopedEnvironment;
using emulation::ScreenCell;

TEST(TerminalOutput, EveryByteReachesItsCellAsItsGlyph) {
    EmulatedTerminal terminal("xterm-256color", 25, 80);
    for (int byte = 0; byte < 256; ++byte) {
        terminal.Put(2 + byte / 64, 1 + byte % 64, static_cast<std::uint8_t>(byte), 0x07);
    }
    for (int column = 65; column <= 80; ++column) terminal.Put(2, column, '|', 0x07);
    terminal.Present();
    for (int byte = 0; byte < 256; ++byte) {
        SCOPED_TRACE(byte);
        char32_t expected = (byte == 0 || byte == 255) ? U' ' : Cp437ToUnicode(byte);
        EXPECT_EQ(terminal.Character(2 + byte / 64, 1 + byte % 64), expected);
    }
    // Control bytes (ESC, CR, LF, BS, CSI) on row 2 moved nothing along: its end is in place.
    EXPECT_EQ(terminal.RowText(2).substr(64), std::string(16, '|'));
}

// Direct-colour types (terminfo's RGB, 2^24 colours) take setaf's values from 8 on for RGB
// values: there the PC's bright colours must still reach the terminal's palette.
TEST(TerminalOutput, SixteenColoursInThePcOrder) {
    struct Case {
        const char* Term;
        bool Blinks;  // kitty has no blinking text
    };
    const Case cases[] = {
        {"xterm-256color", true},  {"xterm-direct", true}, {"tmux-direct", true},
        {"kitty-direct", false},   {"vte-direct", true},   {"xterm-direct16", true},
        {"xterm-direct256", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Term);
        EmulatedTerminal terminal(c.Term, 25, 80);
        for (int attribute = 0; attribute < 256; ++attribute) {
            terminal.Put(1 + attribute / 64, 1 + attribute % 64, 'A',
                         static_cast<std::uint8_t>(attribute));
        }
        terminal.Present();
        EXPECT_EQ(terminal.Console().AdapterCode(), 7);
        for (int attribute = 0; attribute < 256; ++attribute) {
            SCOPED_TRACE(attribute);
            ScreenCell cell = terminal.Cell(1 + attribute / 64, 1 + attribute % 64);
            ASSERT_EQ(cell.Char, U'A');
            ASSERT_EQ(ForegroundIndex(cell), kPcInCurses[attribute & 15]);
            ASSERT_EQ(BackgroundIndex(cell), kPcInCurses[(attribute >> 4) & 7]);
            ASSERT_EQ(cell.Blink, c.Blinks && attribute >= 128);
            ASSERT_FALSE(cell.Bold);
        }
    }
}

TEST(TerminalOutput, EightColoursShowBrightAsBold) {
    EmulatedTerminal terminal("xterm", 25, 80);
    for (int attribute = 0; attribute < 256; ++attribute) {
        terminal.Put(1 + attribute / 64, 1 + attribute % 64, 'A',
                     static_cast<std::uint8_t>(attribute));
    }
    terminal.Present();
    for (int attribute = 0; attribute < 256; ++attribute) {
        SCOPED_TRACE(attribute);
        ScreenCell cell = terminal.Cell(1 + attribute / 64, 1 + attribute % 64);
        // Light grey on black is sent as the terminal's default colours.
        int foreground = ForegroundIndex(cell);
        int background = BackgroundIndex(cell);
        if (foreground == -1) foreground = 7;
        if (background == -1) background = 0;
        EXPECT_EQ(foreground, kPcInCurses[attribute & 7]);
        EXPECT_EQ(background, kPcInCurses[(attribute >> 4) & 7]);
        EXPECT_EQ(cell.Bold, (attribute & 8) != 0);
        EXPECT_EQ(cell.Blink, attribute >= 128);
    }
}

TEST(TerminalOutput, MonochromeWithoutColoursOrWhenNoColorIsSet) {
    struct Case {
        const char* Term;
        const char* NoColor;
    };
    for (const Case& c : {Case{"xterm-256color", "1"}, Case{"vt220", nullptr}}) {
        SCOPED_TRACE(c.Term);
        ScopedEnvironment environment;
        environment.Set("NO_COLOR", c.NoColor);
        EmulatedTerminal terminal(c.Term, 25, 80);
        const std::uint8_t attributes[] = {0x07, 0x0F, 0x70, 0x1F, 0x87};
        for (int i = 0; i < 5; ++i) terminal.Put(1, 1 + i, 'A', attributes[i]);
        terminal.Present();
        EXPECT_EQ(terminal.Console().AdapterCode(), 1);
        auto look = [&](int column) {
            ScreenCell cell = terminal.Cell(1, column);
            EXPECT_EQ(ForegroundIndex(cell), -1) << column;
            EXPECT_EQ(BackgroundIndex(cell), -1) << column;
            return std::string(cell.Bold ? "b" : "") + (cell.Reverse ? "r" : "") +
                   (cell.Blink ? "k" : "");
        };
        EXPECT_EQ(look(1), "");
        EXPECT_EQ(look(2), "b");
        EXPECT_EQ(look(3), "r");
        EXPECT_EQ(look(4), "b");
        EXPECT_EQ(look(5), "k");
    }
}

TEST(TerminalOutput, TwentyFourRowsShowAllButTheLastRow) {
    EmulatedTerminal terminal("xterm-256color", 24, 80);
    for (int row = 1; row <= 25; ++row) {
        std::string text = "row " + std::to_string(row) + " end";
        for (std::size_t i = 0; i < text.size(); ++i) {
            terminal.Put(row, 1 + static_cast<int>(i), static_cast<std::uint8_t>(text[i]), 0x1F);
        }
    }
    terminal.Present();
    for (int row = 1; row <= 24; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(terminal.RowText(row).substr(0, 12),
                  ("row " + std::to_string(row) + " end    ").substr(0, 12));
    }
    EXPECT_FALSE(terminal.ScreenContains("row 25"));
}

TEST(TerminalOutput, TooSmallTerminalShowsTheNoticeInstead) {
    EmulatedTerminal terminal("xterm-256color", 20, 60);
    terminal.Put(1, 1, 'Z', 0x1F);
    terminal.Present();
    EXPECT_TRUE(terminal.ScreenContains("Please enlarge the terminal to 80 x 24 (now 60 x 20)"));
    EXPECT_FALSE(terminal.ScreenContains("Z"));
    // A key read or a later update sends nothing more while it shows.
    terminal.Put(1, 2, 'Y', 0x1F);
    EXPECT_EQ(terminal.Present(), "");
}

// The notice is centred across and down, on one and two rows too, in the terminal's own
// colours whatever look an earlier frame or program left on; on a type that wraps at once
// after its last column (ansi) its text never lands in the bottom-right cell, which would
// scroll it away.
TEST(TerminalOutput, TheNoticeIsCentredInTheTerminalsOwnColours) {
    struct Case {
        const char* Term;
        int Rows, Columns;
        std::vector<std::string> Shown;  // the terminal's rows, blanks to the right left out
    };
    const std::string text1 = "Please enlarge the terminal to 80 x 24 (now 80 x 1)";
    const std::string text2 = "Please enlarge the terminal to 80 x 24 (now 80 x 2)";
    const Case cases[] = {
        {"xterm-256color", 1, 80, {std::string(14, ' ') + text1}},
        {"xterm-256color", 2, 80, {std::string(14, ' ') + text2, ""}},
        {"xterm-256color", 2, 30, {"Please enlarge the terminal to", "     80 x 24 (now 30 x 2)"}},
        {"xterm-256color", 1, 30, {"Please enlarge the terminal to"}},
        {"xterm-256color",
         3,
         30,
         {"Please enlarge the terminal to", "     80 x 24 (now 30 x 3)", ""}},
        {"linux", 1, 80, {std::string(14, ' ') + text1}},
        {"ansi", 2, 80, {std::string(14, ' ') + text2, ""}},
        {"ansi", 1, 30, {" Please enlarge the terminal"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Term << " " << c.Columns << " x " << c.Rows);
        EmulatedTerminal terminal(c.Term, c.Rows, c.Columns);
        terminal.LeftBefore("\x1b[1;33;44m");
        terminal.PutText(1, 1, "behind", 0x1F);
        terminal.Present();
        if (std::string(c.Term) == "ansi") {
            EXPECT_EQ(terminal.BottomRightWrites(), 0);
        }
        for (int row = 1; row <= c.Rows; ++row) {
            SCOPED_TRACE(row);
            std::string shown = terminal.RowText(row);
            shown.erase(shown.find_last_not_of(' ') + 1);
            EXPECT_EQ(shown, c.Shown[static_cast<std::size_t>(row - 1)]);
            for (int column = 1; column <= c.Columns; ++column) {
                ScreenCell cell = terminal.Cell(row, column);
                ASSERT_EQ(BackgroundIndex(cell), -1) << column;
                if (cell.Char != 0 && cell.Char != U' ') {
                    ASSERT_EQ(ForegroundIndex(cell), -1) << column;
                }
                ASSERT_FALSE(cell.Bold || cell.Reverse || cell.Blink) << column;
            }
        }
    }
}

TEST(TerminalOutput, OnlyWhatChangedIsSent) {
    EmulatedTerminal terminal("xterm-256color", 25, 80);
    terminal.Console().ShowCursor(false);
    for (int column = 1; column <= 80; ++column) terminal.Put(10, column, 'a', 0x1F);
    terminal.Present();
    EXPECT_EQ(terminal.Present(), "");
    terminal.Put(10, 40, 0xC9, 0x71);
    std::string sent = terminal.Present();
    EXPECT_NE(sent.find("\xe2\x95\x94"), std::string::npos);  // ╔
    EXPECT_EQ(sent.find('a'), std::string::npos);
    EXPECT_EQ(terminal.RowText(10), std::string(39, 'a') + "?" + std::string(40, 'a'));
    EXPECT_EQ(terminal.Character(10, 40), U'\u2554');
    EXPECT_EQ(terminal.Present(), "");
}

TEST(TerminalOutput, CursorFollowsTheConsole) {
    EmulatedTerminal terminal("xterm-256color", 25, 80);
    TerminalConsole& console = terminal.Console();
    console.ShowCursor(true);
    console.Locate(5, 10);
    console.Screen().SetShape({3, 7});  // tall: insert mode, a block
    terminal.Present();
    EXPECT_TRUE(terminal.CursorVisible());
    EXPECT_EQ(terminal.Cursor(), std::make_pair(5, 10));
    EXPECT_EQ(terminal.CursorShape(), VTERM_PROP_CURSORSHAPE_BLOCK);
    console.Screen().SetShape({6, 7});  // short: overwrite mode, an underline
    console.Locate(25, 80);
    terminal.Present();
    EXPECT_EQ(terminal.CursorShape(), VTERM_PROP_CURSORSHAPE_UNDERLINE);
    EXPECT_EQ(terminal.Cursor(), std::make_pair(25, 80));
    console.ShowCursor(false);
    terminal.Present();
    EXPECT_FALSE(terminal.CursorVisible());
}

TEST(TerminalOutput, WithoutUtf8BoxesAreLineDrawingAndTheRestAscii) {
    EmulatedTerminal terminal("xterm-256color", 25, 80, false);
    const std::uint8_t bytes[] = {0xC9, 0xCD, 0xBB, 0xBA, 0xC4, 0xB3, 0xDA, 0x82, 0x18, 0xB0};
    for (int i = 0; i < 10; ++i) terminal.Put(3, 1 + i, bytes[i], 0x1F);
    std::string sent = terminal.Present();
    for (unsigned char c : sent) ASSERT_LT(c, 0x80) << "a byte from 128 on reached the terminal";
    const char32_t expected[] = {U'┌', U'─', U'┐', U'│', U'─', U'│', U'┌', U'e', U'^', U'▒'};
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(terminal.Character(3, 1 + i), expected[i]);
    }
}

// The bullet (7) and the middle dot (250) are the line-drawing set's bullet, ~, on a terminal
// whose set holds it; on one without a set they are ASCII.
TEST(TerminalOutput, WithoutUtf8TheBulletsComeFromTheLineDrawingSet) {
    emulation::VtermScreen reference(1, 10);
    reference.Feed("\x1b(0~");
    const char32_t bullet = reference.Cell(1, 1).Char;
    ASSERT_NE(bullet, U'~');
    struct Case {
        const char* Term;
        bool HasSet;
    };
    for (const Case& c : {Case{"xterm-256color", true}, Case{"screen", true}, Case{"vt100", true},
                          Case{"xterm-r5", false}}) {
        SCOPED_TRACE(c.Term);
        EmulatedTerminal terminal(c.Term, 25, 80, false);
        terminal.Put(3, 1, 0x07, 0x07);
        terminal.Put(3, 2, 'a', 0x07);
        terminal.Put(3, 3, 0xFA, 0x07);
        terminal.Present();
        for (int column : {1, 3}) {
            SCOPED_TRACE(column);
            char32_t shown = terminal.Character(3, column);
            if (c.HasSet) {
                EXPECT_EQ(shown, bullet);
            } else {
                EXPECT_TRUE(shown > U' ' && shown < 0x7F) << static_cast<unsigned>(shown);
            }
        }
        EXPECT_EQ(terminal.Character(3, 2), U'a');
    }
}

// The arrows and the block are in the line-drawing sets of the PC's own consoles only: the
// Linux console draws them from its set, while screen, whose description claims them too,
// would show the plain letters; there they are ASCII.
TEST(TerminalOutput, ArrowsFromTheLineDrawingSetOnlyWhereTheTerminalDrawsThem) {
    const std::uint8_t bytes[] = {0x18, 0x19, 0x1A, 0x1B, 0xDB, 0x04};
    {
        EmulatedTerminal terminal("screen", 25, 80, false);
        for (int i = 0; i < 6; ++i) terminal.Put(3, 1 + i, bytes[i], 0x1F);
        terminal.Present();
        const char32_t expected[] = {U'^', U'v', U'>', U'<', U'#', U'◆'};
        for (int i = 0; i < 6; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(terminal.Character(3, 1 + i), expected[i]);
        }
    }
    EmulatedTerminal terminal("linux", 25, 80, false);
    for (int i = 0; i < 6; ++i) terminal.Put(3, 1 + i, bytes[i], 0x1F);
    // The Linux console's set: shift out (^N), then the letters of the arrows, the block and the
    // diamond.
    EXPECT_NE(terminal.Present().find("\x0e-.+,0`"), std::string::npos);
}

}  // namespace
}  // namespace console
