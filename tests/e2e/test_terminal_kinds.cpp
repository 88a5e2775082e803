// The program on terminals unlike the usual one: a type that cannot be driven (dumb, an unknown
// name) is refused with one line and nothing on the screen; a terminal without an alternate
// screen is left blank in its own colours with the cursor at the top left; the user's cursor
// style and blinking come back at the end whether or not the terminal answers the questions
// about them, and no answer is taken for a key or left for the shell; a key that changes
// nothing on the screen writes no byte; a cursor that cannot be hidden waits in the corner;
// and the notice of a terminal made too small is in its own colours.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>

#include "tests/e2e/manual_program.h"
#include "tests/e2e/screen_checks.h"

namespace e2e {
namespace {

constexpr int kTextRow = 2;
constexpr int kTextColumn = 2;

// Every cell blank in the terminal's own colours.
std::string NotBlank(const VtermScreen& screen) {
    for (int row = 1; row <= screen.Rows(); ++row) {
        for (int column = 1; column <= screen.Columns(); ++column) {
            ScreenCell cell = screen.Cell(row, column);
            if (cell.Shown() != U' ' || !cell.Background.Default || !cell.Foreground.Default ||
                cell.Reverse) {
                return "row " + std::to_string(row) + " column " + std::to_string(column) + ": '" +
                       EncodeUtf8(cell.Shown()) + "' on " + cell.Background.Describe();
            }
        }
    }
    return {};
}

// A type the program refuses, as its message names it: in quotes, its control characters
// written out (a TERM that holds a clear and a title is no command to the terminal).
TEST(TerminalKinds, ATerminalThatCannotBeDrivenIsRefusedInOneLine) {
    struct Case {
        std::string Term;
        std::string Named;
        const char* Reason;
    };
    const Case cases[] = {
        {"dumb", "'dumb'", "cannot move its cursor"},
        {"no-such-terminal", "'no-such-terminal'", "not known to terminfo"},
        // A description of our own, compiled below: a cursor that moves, no clear.
        {"moves-no-clear", "'moves-no-clear'", "cannot clear its screen"},
        {"xterm\n\x1b[2J\x1b]0;pwned\a", "'xterm\\x0a\\x1b[2J\\x1b]0;pwned\\x07'",
         "not known to terminfo"},
        // The 8-bit CSI, raw and as the UTF-8 character that terminals act on alike.
        {std::string("xterm\x9b") + "2J", "'xterm\\x9b2J'", "not known to terminfo"},
        {std::string("xterm\xc2\x9b") + "2J", "'xterm\\xc2\\x9b2J'", "not known to terminfo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Named);
        Sandbox sandbox;
        sandbox.Write("MANUAL.TXT", ShortManual());
        const std::string terminfo = sandbox.WorkDirectory().string() + "/terminfo";
        sandbox.Write("moves-no-clear.src",
                      "moves-no-clear|a cursor that moves and a screen that is never cleared,\n"
                      "\tcols#80, lines#25, cup=\\E[%i%p1%d;%p2%dH,\n");
        const std::string compile = "tic -x -o '" + terminfo + "' '" +
                                    sandbox.WorkDirectory().string() + "/moves-no-clear.src'";
        ASSERT_EQ(std::system(compile.c_str()), 0);
        SessionOptions options = ManualOptions(c.Term);
        options.ExtraEnvironment = {"TERMINFO=" + terminfo};
        ProgramRun session(sandbox, options);
        auto exit = session.WaitExit();
        ASSERT_TRUE(exit) << session.Dump();
        EXPECT_TRUE(exit->Exited && exit->Code == 1) << exit->Describe();
        const std::string& said = session.RawOutput();
        EXPECT_EQ(said.find('\x1b'), std::string::npos) << said;
        EXPECT_EQ(said.find('\a'), std::string::npos) << said;
        EXPECT_EQ(said.find('\x9b'), std::string::npos) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_NE(said.find(c.Named), std::string::npos) << said;
        EXPECT_NE(said.find(c.Reason), std::string::npos) << said;
    }
}

// GNU screen with its default settings and tmux with alternate-screen off ignore the switch to
// the alternate screen; the Linux console's description has none. Whatever the program leaves
// stays on the user's screen.
TEST(TerminalKinds, WithoutAnAlternateScreenTheEndLeavesABlankScreen) {
    for (const char* term : {"xterm-256color", "linux"}) {
        SCOPED_TRACE(term);
        Sandbox sandbox;
        sandbox.Write("MANUAL.TXT", ShortManual());
        SessionOptions options = ManualOptions(term);
        options.AlternateScreen = false;
        ProgramRun session(sandbox, options);
        ASSERT_TRUE(ShortManualShown(session)) << session.Dump();
        session.Press(Key::Escape);
        auto exit = session.WaitExit();
        ASSERT_TRUE(exit && exit->Exited && exit->Code == 0) << session.Dump();
        EXPECT_EQ(NotBlank(session.Screen()), "") << session.Dump();
        EXPECT_EQ(session.Screen().CursorPosition(), (std::pair<int, int>{1, 1}));
        EXPECT_TRUE(session.Screen().CursorVisible());
    }
}

// The user's cursor before the program starts, as the terminal was told it (DECSCUSR), and
// what the terminal shows after the end, through a visit to the search field, whose cursor
// has a shape of its own.
struct CursorCase {
    const char* Name;
    const char* Before;  // the user's setting
    bool Answers;        // the terminal answers the questions about the cursor
    int Shape;
    bool Blinking;
};

class CursorStyle : public ::testing::TestWithParam<CursorCase> {};

TEST_P(CursorStyle, TheUsersCursorComesBack) {
    const CursorCase& c = GetParam();
    Sandbox sandbox;
    sandbox.Write("MANUAL.TXT", ShortManual());
    SessionOptions options = ManualOptions();
    options.Before = c.Before;
    if (!c.Answers) {
        // Only the device attributes are answered, as by most multiplexers.
        options.PassesReply = [](std::string_view reply) {
            return !reply.starts_with("\x1bP") && !reply.ends_with("$y");
        };
    }
    ProgramRun session(sandbox, options);
    ASSERT_TRUE(ShortManualShown(session)) << session.Dump();
    session.Press(Key::F3);
    ASSERT_TRUE(session.WaitFor([](const VtermScreen& s) { return s.CursorVisible(); }))
        << session.Dump();
    session.Press(Key::Escape);
    ASSERT_TRUE(session.WaitFor([](const VtermScreen& s) { return !s.CursorVisible(); }))
        << session.Dump();
    session.Press(Key::Escape);
    auto exit = session.WaitExit();
    ASSERT_TRUE(exit && exit->Exited && exit->Code == 0) << session.Dump();
    EXPECT_TRUE(session.Screen().CursorVisible());
    EXPECT_EQ(session.Screen().CursorShape(), c.Shape);
    EXPECT_EQ(session.Screen().CursorBlinking(), c.Blinking);
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, CursorStyle,
    ::testing::Values(
        CursorCase{"SteadyUnderline", "\x1b[4 q", true, VTERM_PROP_CURSORSHAPE_UNDERLINE, false},
        CursorCase{"BlinkingBar", "\x1b[5 q", true, VTERM_PROP_CURSORSHAPE_BAR_LEFT, true},
        CursorCase{"SteadyBlock", "\x1b[2 q", true, VTERM_PROP_CURSORSHAPE_BLOCK, false},
        // Nothing reported: the terminal's own default (DECSCUSR 0, a blinking block here).
        CursorCase{"NoAnswer", "\x1b[4 q", false, VTERM_PROP_CURSORSHAPE_BLOCK, true}),
    [](const auto& test) { return std::string(test.param.Name); });

// The answers come in while the program runs, or after the user has already pressed Escape;
// none is taken for a key, and none is left for the shell that reads the terminal next.
TEST(TerminalKinds, NoAnswerIsTakenForAKeyOrLeftForTheShell) {
    for (bool escapeAtOnce : {false, true}) {
        SCOPED_TRACE(escapeAtOnce ? "Escape at once" : "Escape once the manual shows");
        Sandbox sandbox;
        sandbox.Write("MANUAL.TXT", ShortManual());
        SessionOptions options = ManualOptions();
        options.Command = {"/bin/sh", "-c",
                           "\"$0\"; stty -icanon -echo min 0 time 5; printf 'LEFT['; "
                           "cat -v; printf ']DONE'",
                           MANUAL_BINARY};
        ProgramRun session(sandbox, options);
        if (!escapeAtOnce) {
            ASSERT_TRUE(ShortManualShown(session)) << session.Dump();
            // A key after the answers: it still acts as itself.
            session.Press(Key::Down);
            ASSERT_TRUE(session.WaitForText(kTextRow, kTextColumn, "Line 02 of a short manual."))
                << session.Dump();
        }
        session.Press(Key::Escape);
        ASSERT_TRUE(session.WaitForTextAnywhere("]DONE")) << session.Dump();
        EXPECT_TRUE(session.Screen().ScreenContains("LEFT[]DONE")) << session.Dump();
    }
}

// Keys with nothing to do: a letter, Enter, Up on the first line, Left at the first column,
// Home on the first page, and Down and End at the end.
TEST(TerminalKinds, AKeyThatChangesNothingWritesNothing) {
    Sandbox sandbox;
    sandbox.Write("MANUAL.TXT", ShortManual());
    ProgramRun session(sandbox, ManualOptions());
    ASSERT_TRUE(ShortManualShown(session)) << session.Dump();
    // The scroll bars' markers take their places at the first move.
    session.Press(Key::Down);
    ASSERT_TRUE(session.WaitForText(kTextRow, kTextColumn, "Line 02")) << session.Dump();
    session.Press(Key::Up);
    ASSERT_TRUE(session.WaitForText(kTextRow, kTextColumn, "Line 01")) << session.Dump();
    session.Settle(100ms);
    auto writesNothing = [&](Key key, const char* name) {
        SCOPED_TRACE(name);
        std::size_t before = session.RawOutput().size();
        session.Press(key);
        session.Settle(150ms);
        EXPECT_EQ(session.RawOutput().substr(before), "");
    };
    writesNothing(Key::Enter, "Enter");
    writesNothing(Key::Up, "Up on the first line");
    writesNothing(Key::Left, "Left at the first column");
    writesNothing(Key::Home, "Home on the first page");
    for (char letter : {'x', 'q'}) {
        std::size_t before = session.RawOutput().size();
        session.Type(std::string(1, letter));
        session.Settle(150ms);
        EXPECT_EQ(session.RawOutput().substr(before), "") << "the letter " << letter;
    }
    session.Press(Key::End);
    ASSERT_TRUE(session.WaitForTextAnywhere("Line 40 of a short manual.")) << session.Dump();
    session.Settle(100ms);
    writesNothing(Key::Down, "Down at the end");
    writesNothing(Key::End, "End at the end");
    session.Press(Key::Escape);
    EXPECT_TRUE(session.WaitExit()) << session.Dump();
}

// A type that cannot hide its cursor (xterm-mono: no civis) has it waiting in the terminal's
// bottom-right corner, outside the text, after every frame: the start, a line and a page.
TEST(TerminalKinds, ACursorThatCannotBeHiddenWaitsInTheCorner) {
    Sandbox sandbox;
    sandbox.Write("MANUAL.TXT", ShortManual());
    ProgramRun session(sandbox, ManualOptions("xterm-mono"));
    ASSERT_TRUE(ShortManualShown(session)) << session.Dump();
    auto inTheCorner = [&](const char* after) {
        SCOPED_TRACE(after);
        EXPECT_TRUE(session.WaitFor([](const VtermScreen& s) {
            return s.CursorPosition() == std::make_pair(25, 80);
        })) << session.Dump();
    };
    inTheCorner("the start");
    session.Press(Key::Down);
    ASSERT_TRUE(session.WaitForText(kTextRow, kTextColumn, "Line 02")) << session.Dump();
    inTheCorner("Down");
    session.Press(Key::PageDown);
    ASSERT_TRUE(session.WaitForTextAnywhere("Line 40 of a short manual.")) << session.Dump();
    inTheCorner("PgDn");
    session.Press(Key::Escape);
    EXPECT_TRUE(session.WaitExit()) << session.Dump();
}

// Made too small, the terminal shows the notice in its own colours, not in the window's blue
// that the last frame left on (with back-colour erase, a clear takes the colours that are on).
TEST(TerminalKinds, TheNoticeAfterAResizeIsInTheTerminalsOwnColours) {
    Sandbox sandbox;
    sandbox.Write("MANUAL.TXT", ShortManual());
    ProgramRun session(sandbox, ManualOptions("xterm-256color"));
    ASSERT_TRUE(ShortManualShown(session)) << session.Dump();
    session.Resize({20, 60});
    ASSERT_TRUE(session.WaitForTextAnywhere("Please enlarge the terminal")) << session.Dump();
    std::string problems;
    const VtermScreen& screen = session.Screen();
    for (int row = 1; row <= 20 && problems.empty(); ++row) {
        for (int column = 1; column <= 60; ++column) {
            ScreenCell cell = screen.Cell(row, column);
            bool own = cell.Background.Default && (cell.Shown() == U' ' || cell.Foreground.Default);
            if (!own || cell.Reverse) {
                problems = "row " + std::to_string(row) + " column " + std::to_string(column) +
                           ": '" + EncodeUtf8(cell.Shown()) + "' on " + cell.Background.Describe();
                break;
            }
        }
    }
    EXPECT_EQ(problems, "") << session.Dump();
    session.Press(Key::Escape);
    EXPECT_TRUE(session.WaitExit()) << session.Dump();
}

}  // namespace
}  // namespace e2e
