// Frames read back through the stricter reading of the tests' emulator, where real terminals
// are less kind than libvterm: monochrome reverse blanks are written, never erased; the
// bottom-right cell of a type that wraps at once is inserted, never written; a scroll region
// left behind or set for a move always goes back to the whole terminal; and a cursor that
// cannot be hidden waits in the bottom-right corner.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "emulated_terminal.h"
#include "viewing_session.h"

namespace console {
namespace {

using emulation::EmulatedTerminal;
using emulation::Shades;
using namespace viewing;

// In monochrome the search box is reverse video: its blanks are written, for a real terminal
// erases in its own colours and would leave white holes in a black box (or black ones in
// white). A band of them to the end of a row is written too.
TEST(TerminalFrames, MonochromeWritesReverseBlanksAndNeverErasesThem) {
    struct Case {
        const char* Term;
        const char* NoColor;
    };
    for (const Case& c :
         {Case{"xterm-256color", "1"}, Case{"xterm-mono", nullptr}, Case{"vt100", nullptr}}) {
        SCOPED_TRACE(c.Term);
        emulation::ScopedEnvironment environment;
        environment.Set("NO_COLOR", c.NoColor);
        EmulatedTerminal terminal(c.Term, 25, 80);
        PlaySession(terminal, Shades::None);
        terminal.PutText(12, 40, std::string(41, ' '), kBox);
        terminal.PutText(20, 1, std::string(80, ' '), kBox);
        terminal.Present();
        EXPECT_EQ(terminal.ScreenDifference(Shades::None), "");
    }
}

// Types that wrap at once after their last column (am without xenl) scroll the whole screen
// when the bottom-right cell is written: at exactly 80 x 25 that cell is written one column
// early and pushed into its place by an insertion. pcansi cannot insert: there it keeps what
// it showed, and the rest of the screen is right.
TEST(TerminalFrames, TheBottomRightCellOfAnImmediateWrapTypeIsInsertedNeverWritten) {
    struct Case {
        const char* Term;
        bool Inserts;
    };
    for (const Case& c : {Case{"ansi", true}, Case{"pcansi", false}}) {
        SCOPED_TRACE(c.Term);
        EmulatedTerminal terminal(c.Term, 25, 80);
        auto check = [&](const char* name) {
            SCOPED_TRACE(name);
            EXPECT_EQ(terminal.BottomRightWrites(), 0);
            std::string difference = terminal.ScreenDifference(Shades::Eight);
            if (c.Inserts || !difference.starts_with("row 25 column 80:")) {
                EXPECT_EQ(difference, "");
            }
        };
        for (const Step& step : kSession) {
            step.Draw(terminal);
            terminal.Present();
            check(step.Name);
        }
        terminal.Put(25, 80, 'X', kBox);
        terminal.Present();
        check("a character in the corner");
        EXPECT_EQ(terminal.Character(25, 80), c.Inserts ? U'X' : U' ');
        terminal.Put(25, 79, 'Y', kBar);
        terminal.Present();
        check("a character beside it");
    }
}

// The scroll regions (ESC [ top ; bottom r) that bytes set, in order.
std::vector<std::string> ScrollRegions(const std::string& bytes) {
    std::vector<std::string> regions;
    for (std::size_t at = bytes.find("\x1b["); at != std::string::npos;
         at = bytes.find("\x1b[", at + 1)) {
        std::size_t end = bytes.find_first_not_of("0123456789;", at + 2);
        if (end != std::string::npos && bytes[end] == 'r') {
            regions.push_back(bytes.substr(at, end + 1 - at));
        }
    }
    return regions;
}

// An earlier program may leave a scroll region (ESC [5;15r) behind: the first frame sets the
// whole terminal's again, and every frame that moves rows inside a region of its own ends
// with the whole terminal's.
TEST(TerminalFrames, AScrollRegionIsAlwaysResetToTheWholeTerminal) {
    const std::string whole = "\x1b[1;25r";
    // The types with scroll regions (ansi has none).
    for (const Terminal& t : {kTerminals[0], kTerminals[1], kTerminals[3]}) {
        SCOPED_TRACE(t.Term);
        EmulatedTerminal terminal(t.Term, 25, 80);
        terminal.LeftBefore("\x1b[5;15r\x1b[H");
        bool first = true;
        for (const Step& step : kSession) {
            SCOPED_TRACE(step.Name);
            step.Draw(terminal);
            std::vector<std::string> regions = ScrollRegions(terminal.Present());
            ASSERT_EQ(terminal.ScreenDifference(t.Colours), "");
            if (first) {
                EXPECT_FALSE(regions.empty()) << "the first frame sets no scroll region";
            }
            if (!regions.empty()) {
                EXPECT_EQ(regions.back(), whole);
            }
            first = false;
        }
    }
}

// A type that cannot hide its cursor (no civis: xterm-mono, vt100, ansi) has it put in one
// place outside the text, the terminal's bottom-right corner, after every frame that hides
// it; a shown cursor still stands where the console has it.
TEST(TerminalFrames, ACursorThatCannotBeHiddenWaitsInTheBottomRightCorner) {
    struct Case {
        const char* Term;
        int Rows;
        int Columns;
        Shades Colours;
    };
    for (const Case& c :
         {Case{"xterm-mono", 25, 80, Shades::None}, Case{"xterm-mono", 30, 100, Shades::None},
          Case{"vt100", 25, 80, Shades::None}, Case{"ansi", 25, 80, Shades::Eight}}) {
        SCOPED_TRACE(testing::Message() << c.Term << " " << c.Columns << " x " << c.Rows);
        EmulatedTerminal terminal(c.Term, c.Rows, c.Columns);
        for (const Step& step : kSession) {
            SCOPED_TRACE(step.Name);
            step.Draw(terminal);
            terminal.Present();
            ASSERT_EQ(terminal.ScreenDifference(c.Colours), "");
            if (terminal.Console().Screen().CursorVisible()) continue;
            EXPECT_EQ(terminal.Cursor(), std::make_pair(c.Rows, c.Columns));
        }
    }
}

}  // namespace
}  // namespace console
