// Frames after the first, read back through the tests' terminal emulator: a viewing session
// of scrolled lines, pages, a box with its shadow and the cursor, and the shell's colours,
// must leave every cell exactly right under terminals with line insertion and a scroll region
// (xterm, the Linux console), with line insertion only and no back-colour erase (ansi), and
// with a scroll region only and no colours (vt100); a line of scrolling is sent as a move of
// the rows; a terminal larger than the screen keeps its own colours outside it; a frame is one
// synchronized update and no change sends nothing; and a terminal left in non-blocking mode
// still gets every byte of a large frame.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "emulated_terminal.h"
#include "viewing_session.h"

namespace console {
namespace {

using emulation::EmulatedTerminal;
using emulation::Shades;
using namespace viewing;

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
