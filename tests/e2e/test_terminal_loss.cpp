// The terminal goes away: its emulator closes the pseudo-terminal's other end, the kernel hangs
// the line up and reads fail. Wherever the program waits, it ends within a second without
// spinning, whether the hang-up signal reaches it or it was started with SIGHUP ignored (as
// under nohup), when only the failing reads tell.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <string>
#include <tuple>

#include "tests/e2e/hostile_support.h"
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
    TerminalSession& session = run.Session();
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

}  // namespace
}  // namespace e2e
