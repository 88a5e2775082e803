// Frames after the first, read back through the tests' terminal emulator: a viewing session
// of scrolled lines, pages, a box with its shadow and the cursor, and the shell's colours,
// must leave every cell exactly right under terminals with line insertion and a scroll region
// (xterm, the Linux console), with line insertion only and no back-colour erase (ansi), and
// with a scroll region only and no colours (vt100); a line of scrolling is sent as a move of
// the rows; a terminal larger than the screen keeps its own colours outside it; a frame is one
// synchronized update and no change sends nothing; monochrome reverse blanks are written, never
// erased; the bottom-right cell of a type that wraps at once is inserted, never written; a
// scroll region always goes back to the whole terminal; a cursor that cannot be hidden waits
// in the bottom-right corner; and a terminal left in non-blocking mode still gets every byte
// of a large frame.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "emulated_terminal.h"

namespace console {
namespace {

using emulation::EmulatedTerminal;
using emulation::Shades;

constexpr std::uint8_t kWindow = 0x1F;  // bright white on blue
constexpr std::uint8_t kBar = 0x71;     // blue on light grey
constexpr std::uint8_t kBox = 0x70;     // black on light grey
constexpr std::uint8_t kShadow = 0x08;  // dark grey on black
constexpr std::uint8_t kShell = 0x07;   // light grey on black
constexpr std::uint8_t kBright = 0x0F;  // bright white on black

struct Terminal {
    const char* Term;
    Shades Colours;
};

constexpr Terminal kTerminals[] = {
    {"xterm-256color", Shades::Sixteen},
    {"linux", Shades::Eight},
    {"ansi", Shades::Eight},
    {"vt100", Shades::None},
};

// Line n of the document: words of varying length, every seventh line empty.
std::string Line(int n) {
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
void DrawViewer(EmulatedTerminal& t, int top, int vertical, int horizontal) {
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
void DrawBox(EmulatedTerminal& t) {
    for (int row = 9; row <= 13; ++row) t.PutText(row, 20, std::string(40, ' '), kBox);
    t.PutText(11, 22, "Find:", kBox);
    for (int row = 10; row <= 14; ++row) t.PutText(row, 60, "  ", kShadow);
    t.PutText(14, 22, std::string(38, ' '), kShadow);
}

// The shell's screen: light grey on black with a line in bright white.
void DrawShell(EmulatedTerminal& t) {
    for (int row = 1; row <= 25; ++row) t.PutText(row, 1, std::string(80, ' '), kShell);
    t.PutText(3, 5, "The manual could not be found.", kBright);
}

struct Step {
    const char* Name;
    void (*Draw)(EmulatedTerminal&);
};

void Show(EmulatedTerminal& t, int top, int vertical) {
    DrawViewer(t, top, vertical, 1);
    t.Console().ShowCursor(false);
}

constexpr Step kSession[] = {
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
void PlaySession(EmulatedTerminal& terminal, Shades shades) {
    for (const Step& step : kSession) {
        SCOPED_TRACE(step.Name);
        step.Draw(terminal);
        terminal.Present();
        ASSERT_EQ(terminal.ScreenDifference(shades), "");
    }
}

TEST(TerminalFrames, EveryFrameOfAViewingSessionIsExact) {
    for (const Terminal& t : kTerminals) {
        SCOPED_TRACE(t.Term);
        EmulatedTerminal terminal(t.Term, 25, 80);
        PlaySession(terminal, t.Colours);
        // ansi and vt100 cannot hide their cursor.
        if (t.Colours != Shades::None && std::string(t.Term) != "ansi") {
            EXPECT_FALSE(terminal.CursorVisible());
        }
    }
}

TEST(TerminalFrames, TheCursorStandsWhereTheConsoleHasIt) {
    for (const Terminal& t : kTerminals) {
        SCOPED_TRACE(t.Term);
        EmulatedTerminal terminal(t.Term, 25, 80);
        DrawViewer(terminal, 1, 0, 0);
        terminal.Present();
        DrawBox(terminal);
        terminal.Console().Locate(11, 28);
        terminal.Console().ShowCursor(true);
        terminal.Present();
        EXPECT_TRUE(terminal.CursorVisible());
        EXPECT_EQ(terminal.Cursor(), std::make_pair(11, 28));
        terminal.Put(11, 28, 'q', kBox);
        terminal.Console().Locate(11, 29);
        terminal.Present();
        EXPECT_EQ(terminal.Cursor(), std::make_pair(11, 29));
        EXPECT_EQ(terminal.ScreenDifference(t.Colours), "");
    }
}

// Down moves the window's rows by one: the terminal moves them, and of the text only the new
// line is sent.
TEST(TerminalFrames, ALineOfScrollingIsSentAsAMoveOfTheRows) {
    for (const Terminal& t : kTerminals) {
        SCOPED_TRACE(t.Term);
        EmulatedTerminal terminal(t.Term, 25, 80);
        DrawViewer(terminal, 1, 0, 0);
        terminal.Present();
        DrawViewer(terminal, 2, 0, 0);
        std::string sent = terminal.Present();
        EXPECT_NE(sent.find(Line(23)), std::string::npos);
        for (int line : {2, 10, 22}) {
            SCOPED_TRACE(line);
            EXPECT_EQ(sent.find(Line(line).substr(0, 9)), std::string::npos);
        }
        EXPECT_EQ(terminal.ScreenDifference(t.Colours), "");
        DrawViewer(terminal, 1, 0, 0);
        sent = terminal.Present();
        EXPECT_NE(sent.find(Line(1)), std::string::npos);
        EXPECT_EQ(sent.find(Line(12).substr(0, 9)), std::string::npos);
        EXPECT_EQ(terminal.ScreenDifference(t.Colours), "");
    }
}

// A frame that sends anything is one synchronized update (where the terminal's controls are
// DEC private modes: not ansi or vt100); reading a key sends nothing, and a key that changes
// nothing on the screen writes no byte at all.
TEST(TerminalFrames, AFrameIsOneUpdateAndNothingChangedWritesNothing) {
    const std::string begins = "\x1b[?2026h";
    const std::string ends = "\x1b[?2026l";
    const std::string down = "\x1b[B";
    struct Case {
        const char* Term;
        Shades Colours;
        bool Synchronized;
    };
    for (Case c :
         {Case{"xterm-256color", Shades::Sixteen, true}, Case{"linux", Shades::Eight, true},
          Case{"ansi", Shades::Eight, false}, Case{"vt100", Shades::None, false}}) {
        SCOPED_TRACE(c.Term);
        EmulatedTerminal terminal(c.Term, 25, 80);
        DrawViewer(terminal, 1, 0, 0);
        std::string all = terminal.Present();
        terminal.Type(down);
        ASSERT_EQ(terminal.Console().WaitKey(), ExtendedKey(scan::kDown));
        EXPECT_EQ(terminal.Take(), "") << "reading a key";
        Show(terminal, 2, 0);
        std::string sent = terminal.Present();
        all += sent;
        EXPECT_EQ(sent.starts_with(begins) && sent.ends_with(ends), c.Synchronized);
        EXPECT_EQ(terminal.ScreenDifference(c.Colours), "");

        terminal.Type(down + down);
        ASSERT_EQ(terminal.Console().WaitKey(), ExtendedKey(scan::kDown));
        ASSERT_EQ(terminal.Console().WaitKey(), ExtendedKey(scan::kDown));
        EXPECT_EQ(terminal.Take(), "") << "reading two keys";
        EXPECT_EQ(terminal.Present(), "") << "nothing changed";
        // The same cells written again are no change either.
        Show(terminal, 2, 0);
        EXPECT_EQ(terminal.Present(), "") << "the same screen again";
        if (!c.Synchronized) {
            EXPECT_EQ(all.find("2026"), std::string::npos);
        }
    }
}

// Rows and columns past the screen are the terminal's own: scrolling the window's rows, or
// clearing, never colours them.
TEST(TerminalFrames, ALargerTerminalKeepsItsOwnColoursOutsideTheScreen) {
    for (const char* term : {"xterm-256color", "linux"}) {
        SCOPED_TRACE(term);
        EmulatedTerminal terminal(term, 30, 100);
        PlaySession(terminal, std::string(term) == "linux" ? Shades::Eight : Shades::Sixteen);
    }
}

TEST(TerminalFrames, TwentyFourRowsScrollWithoutTheLastRow) {
    EmulatedTerminal terminal("xterm-256color", 24, 80);
    PlaySession(terminal, Shades::Sixteen);
    EXPECT_FALSE(terminal.ScreenContains("ESC-Exit"));
}

// Going over to the terminal's own colours (light grey on black in 8-colour mode, or for the
// clear of a terminal larger than the screen) and back, the cells that follow in each look
// keep their colours.
TEST(TerminalFrames, ColoursHoldAcrossTheTerminalsOwnColours) {
    struct Case {
        const char* Term;
        int Rows;
        int Columns;
        Shades Colours;
    };
    for (const Case& c :
         {Case{"linux", 25, 80, Shades::Eight}, Case{"xterm-256color", 30, 100, Shades::Sixteen}}) {
        SCOPED_TRACE(c.Term);
        EmulatedTerminal terminal(c.Term, c.Rows, c.Columns);
        DrawShell(terminal);
        terminal.PutText(25, 1, std::string(80, ' '), kWindow);
        terminal.Present();
        terminal.PutText(25, 5, "in the window's colours", kWindow);
        terminal.Present();
        terminal.PutText(24, 5, "bright white", kBright);
        terminal.PutText(25, 40, "blue again", kWindow);
        terminal.Present();
        EXPECT_EQ(terminal.ScreenDifference(c.Colours), "");
    }
}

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

// A terminal in non-blocking mode, read slowly through a small pipe: writes fail with EAGAIN
// while the pipe is full, and the frame must still arrive whole.
TEST(TerminalFrames, ALargeFrameArrivesWholeOnANonBlockingTerminal) {
    emulation::ScopedEnvironment environment;
    environment.Set("LC_ALL", "C.UTF-8");
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    fcntl(pipeFds[1], F_SETPIPE_SZ, 4096);
    fcntl(pipeFds[1], F_SETFL, fcntl(pipeFds[1], F_GETFL) | O_NONBLOCK);
    // The reader never blocks either, so that it sees the stop once the pipe stays empty.
    fcntl(pipeFds[0], F_SETFL, fcntl(pipeFds[0], F_GETFL) | O_NONBLOCK);
    std::string received;
    std::mutex lock;
    std::atomic<bool> stop{false};
    std::thread reader([&] {
        char buffer[512];
        while (!stop) {
            ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
            if (n > 0) {
                std::lock_guard<std::mutex> guard(lock);
                received.append(buffer, static_cast<std::size_t>(n));
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    int input = dup(STDIN_FILENO);
    TerminalOptions options;
    options.InputFd = input;
    options.OutputFd = pipeFds[1];
    options.TermName = "xterm-256color";
    options.Rows = 25;
    options.Columns = 80;
    options.RequireTerminal = false;
    std::string whyNot;
    auto console = OpenTerminalConsole(options, whyNot);
    ASSERT_TRUE(console) << whyNot;
    // Every cell in a look of its own: a frame of tens of kilobytes.
    for (int index = 0; index < kScreenCells - 1; ++index) {
        auto attribute = static_cast<std::uint8_t>(index % 127 + 1);
        console->Screen().Write(index,
                                MakeCell(static_cast<std::uint8_t>('A' + index % 26), attribute));
    }
    console->Present();
    auto drained = [&] {
        int pending = 0;
        ioctl(pipeFds[0], FIONREAD, &pending);
        return pending == 0;
    };
    while (!drained()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::string bytes;
    {
        std::lock_guard<std::mutex> guard(lock);
        bytes = received;
    }
    emulation::VtermScreen screen(25, 80);
    screen.Feed(bytes);
    int wrong = 0;
    for (int index = 0; index < kScreenCells - 1; ++index) {
        emulation::ScreenCell cell = screen.Cell(1 + index / 80, 1 + index % 80);
        auto attribute = static_cast<std::uint8_t>(index % 127 + 1);
        bool right =
            cell.Char == static_cast<char32_t>('A' + index % 26) &&
            emulation::ForegroundIndex(cell) == emulation::kPcInCurses[attribute & 15] &&
            emulation::BackgroundIndex(cell) == emulation::kPcInCurses[(attribute >> 4) & 7];
        wrong += right ? 0 : 1;
    }
    EXPECT_EQ(wrong, 0) << bytes.size() << " bytes arrived";
    // The console gives the terminal back through the same pipe: the reader still reads.
    console.reset();
    stop = true;
    reader.join();
    close(input);
    close(pipeFds[0]);
    close(pipeFds[1]);
}

}  // namespace
}  // namespace console
