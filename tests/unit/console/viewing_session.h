// A viewing session for the frame tests: the viewer's screen (its frame, text, scroll bars and
// key-help line), the search box with its shadow, the shell's screen, and the steps of a session
// over them, each frame of which must reach the terminal exactly; and the terminal types the
// sessions are played on.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "emulated_terminal.h"

namespace console::viewing {

using emulation::EmulatedTerminal;
using emulation::Shades;

inline constexpr std::uint8_t kWindow = 0x1F;  // bright white on blue
inline constexpr std::uint8_t kBar = 0x71;     // blue on light grey
inline constexpr std::uint8_t kBox = 0x70;     // black on light grey
inline constexpr std::uint8_t kShadow = 0x08;  // dark grey on black
inline constexpr std::uint8_t kShell = 0x07;   // light grey on black
inline constexpr std::uint8_t kBright = 0x0F;  // bright white on black

struct Terminal {
    const char* Term;
    Shades Colours;
};

inline constexpr Terminal kTerminals[] = {
    {"xterm-256color", Shades::Sixteen},
    {"linux", Shades::Eight},
    {"ansi", Shades::Eight},
    {"vt100", Shades::None},
};

// Line n of the document: words of varying length, every seventh line empty.
inline std::string Line(int n) {
    if (n % 7 == 0) return {};
    char number[16];
    std::snprintf(number, sizeof number, "Line %04d ", n);
    std::string line = number;
    static const std::string kWords = "the dealer leads a card and the others follow suit ";
    int length = 20 + (n * 13) % 55;
    while (static_cast<int>(line.size()) < length) line += kWords[line.size() % kWords.size()];
    return line;
}

// The viewer's screen showing the document from line `top`: the frame with its title, the
// text, the right bar's diamond at `vertical` and the bottom bar's at `horizontal`, and the
// key-help line.
inline void DrawViewer(EmulatedTerminal& t, int top, int vertical, int horizontal) {
    t.Put(1, 1, 0xC9, kWindow);
    for (int column = 2; column <= 79; ++column) t.Put(1, column, 0xCD, kWindow);
    t.Put(1, 80, 0xBB, kWindow);
    t.PutText(1, 34, "[ MANUAL.TXT ]", kWindow);
    for (int row = 2; row <= 23; ++row) {
        std::string text = Line(top + row - 2);
        text.resize(78, ' ');
        t.Put(row, 1, 0xBA, kWindow);
        t.PutText(row, 2, text, kWindow);
        std::uint8_t bar = row == 2 ? 0x18 : row == 23 ? 0x19 : row == 3 + vertical ? 0x04 : 0xB1;
        t.Put(row, 80, bar, kBar);
    }
    t.Put(24, 1, 0xC8, kWindow);
    t.Put(24, 2, 0x1B, kBar);
    for (int column = 3; column <= 78; ++column) {
        t.Put(24, column, column == 3 + horizontal ? 0x04 : 0xB1, kBar);
    }
    t.Put(24, 79, 0x1A, kBar);
    t.Put(24, 80, 0xBC, kWindow);
    std::string help = " ESC-Exit   \x18\x19-Scroll   PgUp/PgDn-Page   F3-Search   P-Print";
    help.resize(80, ' ');
    t.PutText(25, 1, help, kWindow);
}

// The search box over the text, with its shadow on the right and below.
inline void DrawBox(EmulatedTerminal& t) {
    for (int row = 9; row <= 13; ++row) t.PutText(row, 20, std::string(40, ' '), kBox);
    t.PutText(11, 22, "Find:", kBox);
    for (int row = 10; row <= 14; ++row) t.PutText(row, 60, "  ", kShadow);
    t.PutText(14, 22, std::string(38, ' '), kShadow);
}

// The shell's screen: light grey on black with a line in bright white.
inline void DrawShell(EmulatedTerminal& t) {
    for (int row = 1; row <= 25; ++row) t.PutText(row, 1, std::string(80, ' '), kShell);
    t.PutText(3, 5, "The manual could not be found.", kBright);
}

struct Step {
    const char* Name;
    void (*Draw)(EmulatedTerminal&);
};

inline void Show(EmulatedTerminal& t, int top, int vertical) {
    DrawViewer(t, top, vertical, 1);
    t.Console().ShowCursor(false);
}

inline constexpr Step kSession[] = {
    {"first page", [](EmulatedTerminal& t) { DrawViewer(t, 1, 0, 0); }},
    {"Down", [](EmulatedTerminal& t) { Show(t, 2, 0); }},
    {"Down", [](EmulatedTerminal& t) { Show(t, 3, 0); }},
    {"Down, the diamond moves", [](EmulatedTerminal& t) { Show(t, 4, 1); }},
    {"Up", [](EmulatedTerminal& t) { Show(t, 3, 1); }},
    {"Up, the diamond moves", [](EmulatedTerminal& t) { Show(t, 2, 0); }},
    {"PgDn", [](EmulatedTerminal& t) { Show(t, 24, 2); }},
    {"the search box and its cursor",
     [](EmulatedTerminal& t) {
         DrawBox(t);
         t.Console().Locate(11, 28);
         t.Console().ShowCursor(true);
     }},
    {"a letter typed",
     [](EmulatedTerminal& t) {
         t.Put(11, 28, 'q', kBox);
         t.Console().Locate(11, 29);
     }},
    {"the box gone", [](EmulatedTerminal& t) { Show(t, 24, 2); }},
    {"Down", [](EmulatedTerminal& t) { Show(t, 25, 2); }},
    {"Down, the diamond moves", [](EmulatedTerminal& t) { Show(t, 26, 3); }},
    {"PgUp", [](EmulatedTerminal& t) { Show(t, 4, 0); }},
    {"the shell's screen",
     [](EmulatedTerminal& t) {
         DrawShell(t);
         t.Console().Locate(1, 1);
         t.Console().ShowCursor(true);
     }},
    {"the viewer again", [](EmulatedTerminal& t) { Show(t, 1, 0); }},
};

// Plays the session; every frame must be on the terminal exactly.
inline void PlaySession(EmulatedTerminal& terminal, Shades shades) {
    for (const Step& step : kSession) {
        SCOPED_TRACE(step.Name);
        step.Draw(terminal);
        terminal.Present();
        ASSERT_EQ(terminal.ScreenDifference(shades), "");
    }
}

}  // namespace console::viewing
