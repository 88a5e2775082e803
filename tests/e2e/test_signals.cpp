// Signals and the terminal: the ending signals, sent or typed, and the crash signals, at every
// place the program waits (the viewer, the search prompt, the print menu, a print that the
// spooler does not take, the error screen). Each time the program dies of the signal and the
// terminal is as it was before: main screen, cursor shown, the modes it had, cursor keys in
// normal mode. The ending signals and the stop, when the parent left them ignored, change
// nothing.
#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <string>
#include <tuple>

#include "tests/e2e/hostile_support.h"
#include "tests/e2e/manual_program.h"
#include "tests/e2e/screen_checks.h"
#include "tests/e2e/waiting_places.h"

namespace e2e {
namespace {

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
    WaitingRun run(moment, {"/bin/sh", "-c", "ulimit -c 0; exec \"$0\""});
    ProgramRun& s = run.Session();
    ASSERT_EQ(run.Reach(), "") << s.Dump();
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

// Every other signal whose default action ends a process: the timers', the resource limits'
// (SIGXCPU from ulimit -t, SIGXFSZ), the user's, a broken pipe, I/O, power, a system call a
// filter forbids, a trap, and the real-time signals, first, middle and last. (SIGCHLD, SIGWINCH,
// SIGURG and SIGCONT end nothing.)
struct OtherEnding {
    const char* Name;
    int Signal;  // for the real-time ones: the offset from SIGRTMIN, counted below
    bool RealTime = false;
};

constexpr OtherEnding kOtherEndings[] = {
    {"Sigusr1", SIGUSR1},   {"Sigusr2", SIGUSR2},     {"Sigpipe", SIGPIPE},
    {"Sigalrm", SIGALRM},   {"Sigvtalrm", SIGVTALRM}, {"Sigprof", SIGPROF},
    {"Sigxcpu", SIGXCPU},   {"Sigxfsz", SIGXFSZ},     {"Sigio", SIGIO},
    {"Sigpwr", SIGPWR},     {"Sigstkflt", SIGSTKFLT}, {"Sigsys", SIGSYS},
    {"Sigtrap", SIGTRAP},   {"Sigrtmin", 0, true},    {"Sigrtmin5", 5, true},
    {"Sigrtmax", -1, true},
};

int SignalOf(const OtherEnding& ending) {
    if (!ending.RealTime) return ending.Signal;
    return ending.Signal < 0 ? SIGRTMAX : SIGRTMIN + ending.Signal;
}

class OtherEndingSignals : public ::testing::TestWithParam<std::tuple<Moment, OtherEnding>> {};

TEST_P(OtherEndingSignals, DieOfTheSignalWithTheTerminalGivenBack) {
    auto [moment, ending] = GetParam();
    WaitingRun run(moment, {"/bin/sh", "-c", "ulimit -c 0; exec \"$0\""});
    ProgramRun& s = run.Session();
    ASSERT_EQ(run.Reach(), "") << s.Dump();
    s.SendSignal(SignalOf(ending));
    EXPECT_EQ(DiedOfAndGaveBack(s, SignalOf(ending)), "") << s.Dump();
}

INSTANTIATE_TEST_SUITE_P(ViewerAndSearch, OtherEndingSignals,
                         ::testing::Combine(::testing::Values(Moment::Viewer, Moment::SearchPrompt),
                                            ::testing::ValuesIn(kOtherEndings)),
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
    WaitingRun run(moment, {"/bin/sh", "-c", "ulimit -c 0; exec \"$0\""});
    ProgramRun& s = run.Session();
    ASSERT_EQ(run.Reach(), "") << s.Dump();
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

// Other terminal descriptions send other restore strings (the Linux console has no alternate
// screen, vt220 no colours); each is given back all the same.
class OtherTerminals : public ::testing::TestWithParam<std::tuple<const char*, int>> {};

TEST_P(OtherTerminals, SignalGivesTheTerminalBack) {
    auto [term, signal] = GetParam();
    WaitingRun run(Moment::SearchPrompt, {"/bin/sh", "-c", "ulimit -c 0; exec \"$0\""}, term);
    ProgramRun& s = run.Session();
    ASSERT_EQ(run.Reach(), "") << s.Dump();
    s.SendSignal(signal);
    EXPECT_EQ(DiedOfAndGaveBack(s, signal), "") << s.Dump();
}

INSTANTIATE_TEST_SUITE_P(Terms, OtherTerminals,
                         ::testing::Combine(::testing::Values("linux", "tmux-256color", "screen",
                                                              "vt220"),
                                            ::testing::Values(SIGTERM, SIGSEGV)),
                         [](const auto& test) {
                             std::string name = std::get<0>(test.param);
                             for (char& c : name) {
                                 if (c == '-') c = '_';
                             }
                             return name +
                                    (std::get<1>(test.param) == SIGTERM ? "Sigterm" : "Sigsegv");
                         });

// A signal that the parent left ignored (a shell's trap '' SIG, nohup) stays ignored: sent or
// typed at the viewer, it changes nothing, and the program goes on with the next key. The
// parent is a job-control shell, so that a stop would really stop the program; were an ignored
// Ctrl+Z caught, the viewer would stop with nobody there to continue it.
struct IgnoredSignal {
    const char* Name;
    const char* Trap;  // the shell's name of the signal
    int Signal;
    const char* Typed;  // nullptr: sent with kill
};

constexpr IgnoredSignal kIgnoredSignals[] = {
    {"Sighup", "HUP", SIGHUP, nullptr},         {"Sigint", "INT", SIGINT, nullptr},
    {"CtrlC", "INT", SIGINT, "\x03"},           {"Sigquit", "QUIT", SIGQUIT, nullptr},
    {"CtrlBackslash", "QUIT", SIGQUIT, "\x1c"}, {"Sigterm", "TERM", SIGTERM, nullptr},
    {"Sigtstp", "TSTP", SIGTSTP, nullptr},      {"CtrlZ", "TSTP", SIGTSTP, "\x1a"},
    {"Sigusr1", "USR1", SIGUSR1, nullptr},      {"Sigpipe", "PIPE", SIGPIPE, nullptr},
    {"Sigalrm", "ALRM", SIGALRM, nullptr},
};

void PrintTo(const IgnoredSignal& ignored, std::ostream* out) { *out << ignored.Name; }

// Whether the signal is in a /proc status mask (SigIgn, SigCgt) of the process.
bool InSignalMask(pid_t pid, const std::string& mask, int signal) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(mask + ":", 0) == 0) {
            return ((std::stoull(line.substr(mask.size() + 1), nullptr, 16) >> (signal - 1)) & 1) !=
                   0;
        }
    }
    return false;
}

class IgnoredSignals : public ::testing::TestWithParam<IgnoredSignal> {};

TEST_P(IgnoredSignals, StayIgnoredAndTheViewerGoesOn) {
    const IgnoredSignal& ignored = GetParam();
    std::string script = std::string("set -m; trap '' ") + ignored.Trap + "; \"$@\"";
    WaitingRun run(Moment::Viewer, {"/bin/sh", "-c", script, "sh"});
    ProgramRun& s = run.Session();
    ASSERT_EQ(run.Reach(), "") << s.Dump();
    const pid_t program = run.Program();
    ASSERT_NE(program, s.Pid()) << "the program runs as the shell's job";
    EXPECT_TRUE(InSignalMask(program, "SigIgn", ignored.Signal)) << "not ignored";
    EXPECT_FALSE(InSignalMask(program, "SigCgt", ignored.Signal)) << "caught";
    const termios modes = s.Modes();

    if (ignored.Typed != nullptr) {
        s.SendBytes(ignored.Typed);
    } else {
        ::kill(program, ignored.Signal);
    }
    // The next key is carried out: the window moves on by a line, in the same terminal modes.
    s.Press(Key::Down);
    const auto lines = ViewerLines(run.Manual(), 30);
    EXPECT_TRUE(s.WaitFor([&](const VtermScreen& screen) {
        return FrameShown(screen) && WindowDifference(screen, lines, 2).empty();
    })) << "the program is "
        << ProcessState(program) << "\n"
        << s.Dump();
    EXPECT_NE(ProcessState(program), 'T') << "stopped";
    EXPECT_TRUE(s.Screen().AltScreen());
    EXPECT_EQ(ModesDifference(modes, s.Modes()), "");
    EXPECT_EQ(EscapeEndsCleanly(s), "") << s.Dump();
}

INSTANTIATE_TEST_SUITE_P(AtTheViewer, IgnoredSignals, ::testing::ValuesIn(kIgnoredSignals),
                         [](const auto& test) { return std::string(test.param.Name); });

// The plain way out after each place, for comparison with the signals: Escape (or, on the
// error screen, any key) gives the terminal back the same way.
TEST(WaysOut, EscapeAfterScrollingGivesTheTerminalBack) {
    WaitingRun run(Moment::Viewer);
    ProgramRun& s = run.Session();
    ASSERT_EQ(run.Reach(), "") << s.Dump();
    EXPECT_EQ(EscapeEndsCleanly(s), "") << s.Dump();
}

}  // namespace
}  // namespace e2e
