// The program started without a manual: the start-up error screen as the terminal shows it,
// the keys that end it, a SIGTERM while it waits, and a start without any terminal.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <variant>

#include "tests/e2e/manual_program.h"
#include "tests/e2e/screen_checks.h"

namespace e2e {
namespace {

struct MessageLine {
    int row;
    std::string_view text;
};

// Column 12 of rows 10, 11, 12 and 14; the blanks at the ends belong to the texts.
constexpr MessageLine kMissingManual[] = {
    {10, "Sorry, I can't find the file MANUAL.TXT.  This file "},
    {11, "must be available in this directory.  Please copy    "},
    {12, "the file MANUAL.TXT to this directory or reinstall. "},
    {14, "               PRESS ANY KEY TO END                  "},
};
constexpr int kMessageColumn = 12;

constexpr const char* kTerms[] = {"xterm-256color", "linux"};

std::string ExpectedRow(int row) {
    std::string text(80, ' ');
    for (const auto& line : kMissingManual) {
        if (line.row == row) text.replace(kMessageColumn - 1, line.text.size(), line.text);
    }
    return text;
}

bool ErrorScreenShown(const VtermScreen& screen) {
    return std::all_of(std::begin(kMissingManual), std::end(kMissingManual), [&](const auto& l) {
        return screen.Text(l.row, kMessageColumn, static_cast<int>(l.text.size())) == l.text;
    });
}

// The program starts in light grey on black (PC colour 7 on 0) and the error screen keeps the
// colours it finds. They arrive as explicit colours (SGR 37;40), under 256- and 8-colour
// terminfos alike, not as the terminal's default colours: a terminal with a light theme still
// shows the screen grey on black.
std::string StartColourMismatch(const ScreenCell& cell, int terminalColours) {
    return ColourMismatch(cell, 7, 0, terminalColours);
}

std::string ColourProblems(const VtermScreen& screen, int terminalColours) {
    std::string problems;
    for (int row = 1; row <= screen.Rows(); ++row) {
        for (int column = 1; column <= screen.Columns(); ++column) {
            std::string mismatch = StartColourMismatch(screen.Cell(row, column), terminalColours);
            if (!mismatch.empty() && problems.size() < 400) {
                problems += "row " + std::to_string(row) + " column " + std::to_string(column) +
                            ": " + mismatch + "\n";
            }
        }
    }
    return problems;
}

bool AllBlank(const VtermScreen& screen) {
    for (int row = 1; row <= screen.Rows(); ++row) {
        if (screen.RowText(row) != std::string(static_cast<std::size_t>(screen.Columns()), ' ')) {
            return false;
        }
    }
    return true;
}

TEST(StartupErrorScreen, MissingManualStandsCellForCell) {
    for (const char* term : kTerms) {
        SCOPED_TRACE(term);
        Sandbox sandbox;
        ProgramRun session(sandbox, ManualOptions(term));
        ASSERT_TRUE(session.WaitFor(ErrorScreenShown)) << session.Dump();
        for (int row = 1; row <= 25; ++row) {
            EXPECT_EQ(session.Screen().RowText(row), ExpectedRow(row)) << "row " << row;
        }
        EXPECT_EQ(ColourProblems(session.Screen(), TerminalColours(term)), "") << session.Dump();
        // Only xterm's terminfo entry has an alternate screen.
        EXPECT_EQ(session.Screen().AltScreen(), std::string_view(term) != "linux");

        session.Type("x");
        auto exit = session.WaitExit();
        ASSERT_TRUE(exit) << session.Dump();
        EXPECT_TRUE(exit->Exited && exit->Code == 0) << exit->Describe();
        EXPECT_EQ(TerminalNotGivenBack(session), "") << session.Dump();
        EXPECT_EQ(session.TakeUnreadInput(), "");
        // The message is cleared away: on linux the screen is blank, and xterm's main screen
        // never got it.
        EXPECT_TRUE(AllBlank(session.Screen())) << session.Dump();
    }
}

// A key is typed text (a letter, a digit) or a named key with its terminal's bytes.
struct AnyKey {
    std::string_view name;
    std::variant<std::string_view, Key> press;
};

const AnyKey kAnyKeys[] = {
    {"letter", "q"},         {"digit", "7"},  {"Escape", Key::Escape}, {"Up", Key::Up},
    {"PgDn", Key::PageDown}, {"F3", Key::F3}, {"Enter", Key::Enter},
};

void PressAnyKey(ProgramRun& session, const AnyKey& key) {
    if (const auto* text = std::get_if<std::string_view>(&key.press)) {
        session.Type(*text);
    } else {
        session.Press(std::get<Key>(key.press));
    }
}

// One key ends the program, however many bytes the terminal sends for it, and none of those
// bytes is left behind for the shell to read.
TEST(StartupErrorScreen, AnyKeyEndsItAsOneKey) {
    for (const char* term : kTerms) {
        for (const auto& k : kAnyKeys) {
            SCOPED_TRACE(std::string(term) + ", " + std::string(k.name));
            Sandbox sandbox;
            ProgramRun session(sandbox, ManualOptions(term));
            ASSERT_TRUE(session.WaitFor(ErrorScreenShown)) << session.Dump();
            PressAnyKey(session, k);
            auto exit = session.WaitExit();
            ASSERT_TRUE(exit) << session.Dump();
            EXPECT_TRUE(exit->Exited && exit->Code == 0) << exit->Describe();
            EXPECT_EQ(session.TakeUnreadInput(), "");
            EXPECT_EQ(TerminalNotGivenBack(session), "") << session.Dump();
        }
    }
}

// A key typed while the program is still starting is not thrown away: it ends the error screen
// as soon as the screen asks for one.
TEST(StartupErrorScreen, KeyTypedBeforeTheScreenEndsItAtOnce) {
    Sandbox sandbox;
    ProgramRun session(sandbox, ManualOptions());
    session.Type("x");
    auto exit = session.WaitExit();
    ASSERT_TRUE(exit) << session.Dump();
    EXPECT_TRUE(exit->Exited && exit->Code == 0) << exit->Describe();
    EXPECT_EQ(TerminalNotGivenBack(session), "") << session.Dump();
}

TEST(StartupErrorScreen, SigtermWhileWaitingGivesTheTerminalBack) {
    for (const char* term : kTerms) {
        SCOPED_TRACE(term);
        Sandbox sandbox;
        ProgramRun session(sandbox, ManualOptions(term));
        ASSERT_TRUE(session.WaitFor(ErrorScreenShown)) << session.Dump();
        session.SendSignal(SIGTERM);
        auto exit = session.WaitExit();
        ASSERT_TRUE(exit) << session.Dump();
        EXPECT_TRUE(exit->Signalled && exit->Signal == SIGTERM) << exit->Describe();
        EXPECT_EQ(TerminalNotGivenBack(session), "") << session.Dump();
    }
}

// Without a terminal there is no screen to show anything on: one line on stderr says so, and
// the exit status tells a script that nothing was shown.
TEST(StartWithoutTerminal, SaysSoOnOneLineAndFails) {
    Sandbox sandbox;
    sandbox.Write("MANUAL.TXT", "A manual.\r\n");
    auto result = RunDetached({MANUAL_BINARY}, ChildEnvironment(sandbox, ManualOptions()),
                              sandbox.WorkDirectory().string(), kPatience);
    EXPECT_TRUE(result.Exit.Exited && result.Exit.Code == 1) << result.Exit.Describe();
    EXPECT_EQ(result.Stdout, "");
    EXPECT_GT(result.Stderr.size(), 1u);
    EXPECT_EQ(std::count(result.Stderr.begin(), result.Stderr.end(), '\n'), 1) << result.Stderr;
    EXPECT_EQ(result.Stderr.back(), '\n') << result.Stderr;
}

}  // namespace
}  // namespace e2e
