// Stopping and continuing, as a job-control shell does it, and resizing: Ctrl+Z (or a SIGTSTP
// from outside) gives the terminal back before the program stops; `fg` brings the alternate
// screen back, with the terminal's size read again and everything repainted, and the program
// goes on where it was. A burst of resizes changes the picture only.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "tests/e2e/hostile_support.h"
#include "tests/e2e/manual_program.h"
#include "tests/e2e/screen_checks.h"
#include "tests/e2e/waiting_places.h"

namespace e2e {
namespace {

// The shell's status for a job that signal n ended; the program itself exits with 0.
constexpr int StatusOfDeathBy(int signal) { return 128 + signal; }

class StopContinue : public ::testing::Test {
 protected:
    void SetUp() override {
        manual_ = NumberedDocument(100);
        lines_ = ViewerLines(manual_, 100);
        sandbox_.Write("MANUAL.TXT", manual_);
        session_.emplace(sandbox_, UnderJobControl(ManualOptions()));
        ASSERT_TRUE(WaitForWindow(0, 1)) << session_->Dump();
        pid_t shell = session_->Pid();
        ASSERT_TRUE(
            session_->WaitFor([shell](const VtermScreen&) { return ChildOf(shell).has_value(); }));
        program_ = *ChildOf(session_->Pid());
    }

    // The window shows lines first + 1 on, from the left column.
    bool WaitForWindow(std::size_t first, int leftColumn) {
        return session_->WaitFor([&](const VtermScreen& s) {
            return FrameShown(s) && WindowDifference(s, lines_, first, leftColumn).empty();
        });
    }
    std::string WindowProblem(std::size_t first, int leftColumn) {
        return WindowDifference(session_->Screen(), lines_, first, leftColumn) + "\n" +
               session_->Dump();
    }

    // Page 2 of the manual, shifted right by three columns: top line 23, column 4.
    void MoveAway() {
        session_->Press(Key::PageDown);
        for (int i = 0; i < 3; ++i) session_->Press(Key::Right);
        ASSERT_TRUE(WaitForWindow(22, 4)) << WindowProblem(22, 4);
    }

    void ExpectStoppedWithTerminalGivenBack() {
        pid_t program = program_;
        // What it wrote before it stopped may still be on its way.
        bool givenBack = session_->WaitFor([this, program](const VtermScreen&) {
            return ProcessState(program) == 'T' && TerminalNotGivenBack(*session_).empty();
        });
        EXPECT_TRUE(givenBack) << (ProcessState(program) == 'T' ? "stopped" : "not stopped") << ", "
                               << TerminalNotGivenBack(*session_) << "\n"
                               << session_->Dump();
    }

    // What `fg` does: the shell hands the terminal to the job and continues it with SIGCONT.
    void Foreground() { session_->SendBytes("\r"); }

    Sandbox sandbox_;
    std::string manual_;
    std::vector<std::string> lines_;
    std::optional<ProgramRun> session_;
    pid_t program_ = 0;
};

// Resized while stopped, the program comes back in the new size (too small: the notice), and
// in the old one again with its window where it was; the next key goes on from there.
TEST_F(StopContinue, CtrlZGivesTheTerminalBackAndFgRepaintsInTheNewSize) {
    MoveAway();
    session_->SendBytes("\x1a");
    ExpectStoppedWithTerminalGivenBack();
    session_->Resize({20, 60});
    Foreground();
    EXPECT_TRUE(session_->WaitForTextAnywhere("(now 60 x 20)")) << session_->Dump();
    EXPECT_TRUE(session_->Screen().AltScreen());
    session_->Resize({25, 80});
    EXPECT_TRUE(WaitForWindow(22, 4)) << WindowProblem(22, 4);
    // Taken again, the terminal is back in the keypad's application mode.
    EXPECT_EQ(session_->BytesFor(Key::Up), "\x1bOA");
    session_->Press(Key::Down);
    EXPECT_TRUE(WaitForWindow(23, 4)) << WindowProblem(23, 4);
    EXPECT_EQ(EscapeEndsCleanly(*session_), "") << session_->Dump();
}

// Stopped from outside in the middle of typing a search text: the prompt comes back with the
// text, and the search then runs on it.
TEST_F(StopContinue, SigtstpInTheSearchPromptKeepsTheTypedText) {
    MoveAway();
    session_->Press(Key::F3);
    ASSERT_TRUE(session_->WaitForText(6, 11, " Enter Search Text: ")) << session_->Dump();
    session_->Type("line 00");
    ASSERT_TRUE(session_->WaitForText(6, 32, "line 00")) << session_->Dump();
    ::kill(program_, SIGTSTP);
    ExpectStoppedWithTerminalGivenBack();
    Foreground();
    // The alternate screen comes back blank: all that shows on it has been painted again.
    EXPECT_TRUE(session_->WaitFor([&](const VtermScreen& s) {
        return s.AltScreen() && FrameShown(s) && s.Text(6, 32, 8) == "line 00 " &&
               s.Text(kTextRow + 19, kTextColumn, kTextColumns) == WindowRow(lines_[22 + 19], 4);
    })) << session_->Dump();
    session_->Type("050");
    session_->Press(Key::Enter);
    // The match is on line 50: the window starts one line above it, from column 1.
    EXPECT_TRUE(WaitForWindow(48, 1)) << WindowProblem(48, 1);
    EXPECT_EQ(EscapeEndsCleanly(*session_), "") << session_->Dump();
}

// SIGSTOP cannot be caught: the program stops without giving the terminal back, and a shell
// such as bash then puts its own modes back. Continued, the program takes the terminal again
// as after a stop of its own: its modes (keys arrive one by one, unechoed), the size that
// changed meanwhile, and a whole new picture.
TEST_F(StopContinue, ContinuedAfterSigstopTakesTheTerminalAgain) {
    MoveAway();
    ::kill(program_, SIGSTOP);
    pid_t program = program_;
    ASSERT_TRUE(session_->WaitFor([program](const VtermScreen&) {
        return ProcessState(program) == 'T';
    })) << session_->Dump();
    session_->SetModes(session_->InitialModes());
    session_->Resize({20, 60});
    Foreground();
    EXPECT_TRUE(session_->WaitForTextAnywhere("(now 60 x 20)")) << session_->Dump();
    session_->Resize({25, 80});
    EXPECT_TRUE(WaitForWindow(22, 4)) << WindowProblem(22, 4);
    // Taken again, the terminal is back in the keypad's application mode.
    EXPECT_EQ(session_->BytesFor(Key::Up), "\x1bOA");
    session_->Press(Key::Down);
    EXPECT_TRUE(WaitForWindow(23, 4)) << WindowProblem(23, 4);
    EXPECT_EQ(EscapeEndsCleanly(*session_), "") << session_->Dump();
}

// A stop that comes while the terminal's answers are still awaited (a slow link) gives the
// terminal back once they are in; an ending signal that comes meanwhile ends the program then,
// instead of the stop, with no fg needed.
TEST(StopWhileAnswersAwaited, AnEndingSignalMeanwhileEndsTheProgramNotTheStop) {
    Sandbox sandbox;
    sandbox.Write("MANUAL.TXT", NumberedDocument(100));
    SessionOptions options = UnderJobControl(ManualOptions());
    options.PassesReply = [](std::string_view) { return false; };
    ProgramRun s(sandbox, options);
    ASSERT_TRUE(s.WaitFor(FrameShown)) << s.Dump();
    pid_t shell = s.Pid();
    ASSERT_TRUE(s.WaitFor([shell](const VtermScreen&) { return ChildOf(shell).has_value(); }));
    const pid_t program = *ChildOf(shell);
    ::kill(program, SIGTSTP);
    s.Settle(100ms);
    ::kill(program, SIGTERM);
    auto exit = s.WaitExit(3s);
    ASSERT_TRUE(exit) << "the program stopped (state " << ProcessState(program) << ")\n"
                      << s.Dump();
    EXPECT_TRUE(exit->Exited && exit->Code == StatusOfDeathBy(SIGTERM)) << exit->Describe();
}

// A job killed while stopped (a shell's kill sends the signal and then SIGCONT) dies of the
// signal once it runs again; it does not go on as if only continued.
TEST_F(StopContinue, EndingSignalWhileStoppedEndsTheProgramWhenContinued) {
    MoveAway();
    session_->SendBytes("\x1a");
    ExpectStoppedWithTerminalGivenBack();
    ::kill(program_, SIGTERM);
    Foreground();
    auto exit = session_->WaitExit();
    ASSERT_TRUE(exit) << "the program went on\n" << session_->Dump();
    EXPECT_TRUE(exit->Exited && exit->Code == StatusOfDeathBy(SIGTERM)) << exit->Describe();
    EXPECT_EQ(TerminalNotGivenBack(*session_), "") << session_->Dump();
}

// Ctrl+Z at every place the program waits, a print blocked on its spooler included: the
// terminal is given back, and `fg` brings back the very screen that was left. The program then
// still answers: a SIGTERM ends it with the terminal given back.
class StopEverywhere : public ::testing::TestWithParam<Moment> {};

// The screen as the program left it when it gave the terminal back: its output up to the
// clear that blanks the screen before the switch to the main screen, replayed on a terminal of
// its own.
std::vector<std::string> ScreenBeforeLeaving(const std::string& raw) {
    VtermScreen replay(25, 80);
    std::size_t leaving = raw.rfind("\x1b[H\x1b[2J", raw.rfind("\x1b[?1049l"));
    replay.Feed(std::string_view(raw).substr(0, leaving));
    std::vector<std::string> rows;
    for (int row = 1; row <= replay.Rows(); ++row) rows.push_back(replay.RowText(row));
    return rows;
}

TEST_P(StopEverywhere, CtrlZAndFgBringTheSameScreenBack) {
    WaitingRun run(GetParam(), JobControlShell());
    ProgramRun& s = run.Session();
    ASSERT_EQ(run.Reach(), "") << s.Dump();
    pid_t program = run.Program();
    s.SendBytes("\x1a");
    ASSERT_TRUE(s.WaitFor([&](const VtermScreen&) {
        return ProcessState(program) == 'T' && TerminalNotGivenBack(s).empty();
    })) << TerminalNotGivenBack(s)
        << "\n"
        << s.Dump();
    std::vector<std::string> before = ScreenBeforeLeaving(s.RawOutput());
    s.SendBytes("\r");  // the shell's fg
    EXPECT_TRUE(s.WaitFor([&](const VtermScreen& screen) {
        if (!screen.AltScreen()) return false;
        for (int row = 1; row <= screen.Rows(); ++row) {
            if (screen.RowText(row) != before[static_cast<std::size_t>(row - 1)]) return false;
        }
        return true;
    })) << s.Dump();
    ::kill(program, SIGTERM);
    auto exit = s.WaitExit();
    ASSERT_TRUE(exit) << s.Dump();
    EXPECT_TRUE(exit->Exited && exit->Code == StatusOfDeathBy(SIGTERM)) << exit->Describe();
    EXPECT_EQ(TerminalNotGivenBack(s), "") << s.Dump();
}

INSTANTIATE_TEST_SUITE_P(Everywhere, StopEverywhere, ::testing::ValuesIn(kMoments),
                         [](const auto& test) { return std::string(MomentName(test.param)); });

// Many sizes in quick succession, too small ones among them, then the usual size again: the
// window is where it was and the keys go on from there.
TEST(Resizes, BurstChangesNothingButThePicture) {
    Sandbox sandbox;
    std::string manual = NumberedDocument(100);
    auto lines = ViewerLines(manual, 100);
    sandbox.Write("MANUAL.TXT", manual);
    ProgramRun session(sandbox, ManualOptions());
    auto window = [&](std::size_t first, int left) {
        return [&lines, first, left](const VtermScreen& s) {
            return FrameShown(s) && WindowDifference(s, lines, first, left).empty();
        };
    };
    ASSERT_TRUE(session.WaitFor(window(0, 1))) << session.Dump();
    session.Press(Key::PageDown);
    session.Press(Key::Right);
    session.Press(Key::Right);
    ASSERT_TRUE(session.WaitFor(window(22, 3))) << session.Dump();
    const PtySize sizes[] = {{24, 80},  {10, 20}, {40, 132}, {25, 79},  {5, 5},
                             {30, 100}, {25, 80}, {1, 1},    {60, 200}, {26, 81}};
    for (int round = 0; round < 4; ++round) {
        for (PtySize size : sizes) session.Resize(size);
    }
    session.Resize({25, 80});
    EXPECT_TRUE(session.WaitFor(window(22, 3)))
        << WindowDifference(session.Screen(), lines, 22, 3) << "\n"
        << session.Dump();
    session.Press(Key::Down);
    EXPECT_TRUE(session.WaitFor(window(23, 3)))
        << WindowDifference(session.Screen(), lines, 23, 3) << "\n"
        << session.Dump();
    EXPECT_EQ(EscapeEndsCleanly(session), "") << session.Dump();
}

}  // namespace
}  // namespace e2e
