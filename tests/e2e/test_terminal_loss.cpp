// The terminal goes away: its emulator closes the pseudo-terminal's other end, the kernel hangs
// the line up and reads fail. Wherever the program waits, it ends within a second without
// spinning, whether the hang-up signal reaches it or it was started with SIGHUP ignored (as
// under nohup), when only the failing reads tell.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <string>
#include <tuple>

#include "tests/e2e/hostile_support.h"
#include "tests/e2e/manual_program.h"
#include "tests/e2e/screen_checks.h"
#include "tests/e2e/waiting_places.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

// The whole run, start-up and the way out included, takes a few tens of milliseconds of
// processor time; a program that spins on its dead terminal takes all it gets.
constexpr std::chrono::microseconds kLittleCpu = 300ms;

struct Start {
    const char* Name;
    bool IgnoresHangUp;
};

using TerminalLoss = ::testing::TestWithParam<std::tuple<Moment, Start>>;

TEST_P(TerminalLoss, EndsWithinASecondWithoutSpinning) {
    auto [moment, start] = GetParam();
    std::vector<std::string> prefix;
    if (start.IgnoresHangUp) prefix = {"/bin/sh", "-c", "trap '' HUP; exec \"$0\""};
    WaitingRun run(moment, prefix);
    ProgramRun& session = run.Session();
    ASSERT_EQ(run.Reach(), "") << session.Dump();

    session.CloseTerminal();
    auto exit = session.WaitExit(1s);
    ASSERT_TRUE(exit) << "the program did not end";
    if (start.IgnoresHangUp) {
        // Only the failing reads tell; the program ends as it does when nobody is left.
        EXPECT_TRUE(exit->Exited && exit->Code == 0) << exit->Describe();
    } else {
        EXPECT_TRUE((exit->Signalled && exit->Signal == SIGHUP) ||
                    (exit->Exited && exit->Code == 0))
            << exit->Describe();
    }
    EXPECT_LT(session.CpuTime().count(), kLittleCpu.count());
}

constexpr Start kStarts[] = {{"HangUpSignal", false}, {"HangUpIgnored", true}};

INSTANTIATE_TEST_SUITE_P(Everywhere, TerminalLoss,
                         ::testing::Combine(::testing::ValuesIn(kMoments),
                                            ::testing::ValuesIn(kStarts)),
                         [](const auto& test) {
                             return std::string(MomentName(std::get<0>(test.param))) +
                                    std::get<1>(test.param).Name;
                         });

// While this test runs, orphans become its children, so that it can wait for the program that
// its job-control shell leaves behind when the hang-up ends the shell.
class AdoptOrphans {
 public:
    AdoptOrphans() { ::prctl(PR_SET_CHILD_SUBREAPER, 1); }
    ~AdoptOrphans() { ::prctl(PR_SET_CHILD_SUBREAPER, 0); }
    AdoptOrphans(const AdoptOrphans&) = delete;
    AdoptOrphans& operator=(const AdoptOrphans&) = delete;
};

// Stopped by Ctrl+Z when the terminal goes: the shell dies of the hang-up, and the kernel sends
// the stopped job, now an orphan, SIGHUP and SIGCONT. The program dies of the hang-up then,
// without taking the dead terminal again.
TEST(TerminalLossWhileStopped, StoppedProgramDiesOfTheHangUp) {
    AdoptOrphans adopt;
    Sandbox sandbox;
    std::string manual = NumberedDocument(100);
    sandbox.Write("MANUAL.TXT", manual);
    ProgramRun session(sandbox, UnderJobControl(ManualOptions()));
    auto lines = ViewerLines(manual, kTextRows);
    ASSERT_TRUE(session.WaitFor([&](const VtermScreen& s) {
        return FrameShown(s) && WindowDifference(s, lines).empty();
    })) << session.Dump();
    auto program = ChildOf(session.Pid());
    ASSERT_TRUE(program);
    session.SendBytes("\x1a");
    ASSERT_TRUE(session.WaitFor([&](const VtermScreen&) {
        return ProcessState(*program) == 'T' && TerminalNotGivenBack(session).empty();
    })) << session.Dump();

    session.CloseTerminal();
    auto deadline = std::chrono::steady_clock::now() + 1s;
    int status = 0;
    rusage usage{};
    pid_t ended = 0;
    // Until the shell has gone, the program is not this process's child (ECHILD).
    while (ended != *program && std::chrono::steady_clock::now() < deadline) {
        ended = ::wait4(*program, &status, WNOHANG, &usage);
        if (ended != *program) ::usleep(10'000);
    }
    ASSERT_EQ(ended, *program) << "the program did not end";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGHUP) << "status " << status;
    auto cpu = std::chrono::seconds(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
               std::chrono::microseconds(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
    EXPECT_LT(cpu.count(), kLittleCpu.count());
}

}  // namespace
}  // namespace e2e
