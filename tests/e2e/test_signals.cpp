// Signals and the terminal: the ending signals, sent or typed, and the crash signals, at every
// place the program waits (the viewer, the search prompt, the print menu, a print that the
// spooler does not take, the error screen). Each time the program dies of the signal and the
// terminal is as it was before: main screen, cursor shown, the modes it had, cursor keys in
// normal mode.
#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <string>
#include <tuple>

#include "tests/e2e/hostile_support.h"
#include "tests/e2e/manual_program.h"
#include "tests/e2e/screen_checks.h"

namespace e2e {
namespace {

enum class Moment { Viewer, SearchPrompt, PrintMenu, Printing, ErrorScreen };

const char* MomentName(Moment moment) {
    switch (moment) {
        case Moment::Viewer:
            return "Viewer";
        case Moment::SearchPrompt:
            return "SearchPrompt";
        case Moment::PrintMenu:
            return "PrintMenu";
        case Moment::Printing:
            return "Printing";
        case Moment::ErrorScreen:
            break;
    }
    return "ErrorScreen";
}

constexpr Moment kMoments[] = {Moment::Viewer, Moment::SearchPrompt, Moment::PrintMenu,
                               Moment::Printing, Moment::ErrorScreen};

// A spooler that takes the job but never reads it: the print blocks once the pipe is full.
// It says where it is, so the test can end it.
constexpr std::string_view kStuckLp =
    "#!/bin/sh\n"
    "echo $$ > \"$HOME/stuck-lp.pid\"\n"
    "exec sleep 60\n";

// More than the 64 KiB a pipe holds, in lines the print job reads whole.
constexpr int kManualLines = 3000;

class SignalRun {
 public:
    explicit SignalRun(Moment moment, std::vector<std::string> commandPrefix = {}) {
        if (moment != Moment::ErrorScreen) manual_ = NumberedDocument(kManualLines);
        if (!manual_.empty()) sandbox_.Write("MANUAL.TXT", manual_);
        InstallLp(sandbox_, kStuckLp);
        SessionOptions options = ManualOptions();
        commandPrefix.insert(commandPrefix.end(), options.Command.begin(), options.Command.end());
        options.Command = commandPrefix;
        session_.emplace(sandbox_, options);
    }

    ~SignalRun() {
        std::ifstream pidFile(sandbox_.Home() / "stuck-lp.pid");
        if (pid_t pid = 0; pidFile >> pid) ::kill(pid, SIGKILL);
    }

    TerminalSession& Session() { return *session_; }

    // Brings the program to the moment; "" when it got there.
    std::string Reach(Moment moment) {
        TerminalSession& s = *session_;
        if (moment == Moment::ErrorScreen) {
            return s.WaitFor([](const VtermScreen& screen) {
                return ErrorScreenShown(screen, ErrorLines::MissingManual);
            })
                       ? ""
                       : "no error screen";
        }
        auto lines = ViewerLines(manual_, 30);
        auto window = [&](std::size_t first) {
            return [&lines, first](const VtermScreen& screen) {
                return FrameShown(screen) && WindowDifference(screen, lines, first).empty();
            };
        };
        if (!s.WaitFor(window(0))) return "no first page";
        // A one-line scroll: ncurses saves and restores the cursor around its scroll region.
        s.Press(Key::Down);
        if (!s.WaitFor(window(1))) return "Down did not scroll";
        if (moment == Moment::SearchPrompt) {
            s.Press(Key::F3);
            if (!s.WaitForText(6, 11, " Enter Search Text: ")) return "no search prompt";
            s.Type("abc");
            if (!s.WaitForText(6, 32, "abc")) return "the typed text did not show";
        }
        if (moment == Moment::PrintMenu || moment == Moment::Printing) {
            s.Type("p");
            if (!s.WaitForText(8, 10, "1. Print complete manual.")) return "no print menu";
        }
        if (moment == Moment::Printing) {
            s.Type("1");
            if (!s.WaitForText(25, 1, " (v 1.00) VESPERLINE")) return "no print status line";
            // Blocked on the full pipe: asleep, with lp started.
            pid_t program = s.Pid();
            if (!s.WaitFor([program](const VtermScreen&) {
                    return ChildOf(program) && ProcessState(program) == 'S';
                })) {
                return "the print did not block on the spooler";
            }
        }
        return "";
    }

 private:
    Sandbox sandbox_;
    std::string manual_;
    std::optional<TerminalSession> session_;
};

// How an ending signal reaches the program: sent with kill, or typed (the terminal's ISIG
// turns Ctrl+C and Ctrl+\ into SIGINT and SIGQUIT for the foreground process group).
struct Delivery {
    const char* Name;
    int Signal;
    const char* Typed;  // nullptr: sent with kill
};

constexpr Delivery kDeliveries[] = {
    {"Sigterm", SIGTERM, nullptr}, {"Sighup", SIGHUP, nullptr}, {"Sigint", SIGINT, nullptr},
    {"Sigquit", SIGQUIT, nullptr}, {"CtrlC", SIGINT, "\x03"},   {"CtrlBackslash", SIGQUIT, "\x1c"},
};

class EndingSignals : public ::testing::TestWithParam<std::tuple<Moment, Delivery>> {};

TEST_P(EndingSignals, DieOfTheSignalWithTheTerminalGivenBack) {
    auto [moment, delivery] = GetParam();
    // A signal that dumps core does so nowhere.
    SignalRun run(moment, {"/bin/sh", "-c", "ulimit -c 0; exec \"$0\""});
    TerminalSession& s = run.Session();
    ASSERT_EQ(run.Reach(moment), "") << s.Dump();
    if (delivery.Typed != nullptr) {
        s.SendBytes(delivery.Typed);
    } else {
        s.SendSignal(delivery.Signal);
    }
    EXPECT_EQ(DiedOfAndGaveBack(s, delivery.Signal), "") << s.Dump();
}

INSTANTIATE_TEST_SUITE_P(Everywhere, EndingSignals,
                         ::testing::Combine(::testing::ValuesIn(kMoments),
                                            ::testing::ValuesIn(kDeliveries)),
                         [](const auto& test) {
                             return std::string(MomentName(std::get<0>(test.param))) +
                                    std::get<1>(test.param).Name;
                         });

// A crash is sent with kill: the handler that catches a real fault is the one that runs, and
// the program needs no way to crash on request.
struct Crash {
    const char* Name;
    int Signal;
};

constexpr Crash kCrashes[] = {
    {"Sigsegv", SIGSEGV}, {"Sigabrt", SIGABRT}, {"Sigbus", SIGBUS},
    {"Sigfpe", SIGFPE},   {"Sigill", SIGILL},
};

class CrashSignals : public ::testing::TestWithParam<std::tuple<Moment, Crash>> {};

TEST_P(CrashSignals, DieOfTheSignalWithTheTerminalGivenBack) {
    auto [moment, crash] = GetParam();
    SignalRun run(moment, {"/bin/sh", "-c", "ulimit -c 0; exec \"$0\""});
    TerminalSession& s = run.Session();
    ASSERT_EQ(run.Reach(moment), "") << s.Dump();
    s.SendSignal(crash.Signal);
    EXPECT_EQ(DiedOfAndGaveBack(s, crash.Signal), "") << s.Dump();
}

INSTANTIATE_TEST_SUITE_P(Everywhere, CrashSignals,
                         ::testing::Combine(::testing::ValuesIn(kMoments),
                                            ::testing::ValuesIn(kCrashes)),
                         [](const auto& test) {
                             return std::string(MomentName(std::get<0>(test.param))) +
                                    std::get<1>(test.param).Name;
                         });

// The plain way out after each place, for comparison with the signals: Escape (or, on the
// error screen, any key) gives the terminal back the same way.
TEST(WaysOut, EscapeAfterScrollingGivesTheTerminalBack) {
    SignalRun run(Moment::Viewer);
    TerminalSession& s = run.Session();
    ASSERT_EQ(run.Reach(Moment::Viewer), "") << s.Dump();
    EXPECT_EQ(EscapeEndsCleanly(s), "") << s.Dump();
}

}  // namespace
}  // namespace e2e
