// A terminal that stops reading (a stalled link, a paused emulator): the program's frames pile
// up until the terminal takes no more, and it must still answer an ending signal within a
// second, typed or sent, and a crash too. A terminal that another program left non-blocking gets
// the give-back all the same once it reads again: nothing is given up at the first EAGAIN.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/e2e/hostile_support.h"
#include "tests/e2e/manual_program.h"
#include "tests/e2e/screen_checks.h"

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

// Page after page while the terminal reads nothing, until the program waits for it: its output
// stands unread and it has stopped reading the keys that wait for it.
std::string Stall(ProgramRun& s) {
    const std::string down = s.BytesFor(Key::PageDown);
    const std::string up = s.BytesFor(Key::PageUp);
    for (int i = 0; i < 150; ++i) s.SendBytes(down + up);
    const auto deadline = Clock::now() + kPatience;
    long long lastRead = -1;
    int steady = 0;
    while (Clock::now() < deadline) {
        auto read = BytesRead(s.Pid());
        if (!read) return "the program is gone";
        steady = *read == lastRead ? steady + 1 : 0;
        lastRead = *read;
        if (steady >= 10 && s.UnreadOutput() > 0) return "";
        std::this_thread::sleep_for(std::chrono::milliseconds(20));  // a look, not a wait
    }
    return "the program never waited for the terminal";
}

std::optional<ExitState> WaitEndWithoutReading(ProgramRun& s, std::chrono::milliseconds in) {
    const auto deadline = Clock::now() + in;
    while (Clock::now() < deadline) {
        if (auto exit = s.EndedWithoutReading()) return exit;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return s.EndedWithoutReading();
}

struct Ending {
    const char* Name;
    int Signal;
    const char* Typed;  // nullptr: sent with kill
};

class StalledTerminal : public ::testing::TestWithParam<Ending> {};

TEST_P(StalledTerminal, AnEndingSignalActsWithinASecond) {
    const Ending& ending = GetParam();
    Sandbox sandbox;
    sandbox.Write("MANUAL.TXT", NumberedDocument(2000));
    SessionOptions options = ManualOptions();
    // A signal that dumps core does so nowhere.
    options.Command = {"/bin/sh", "-c", "ulimit -c 0; exec \"$0\"", MANUAL_BINARY};
    ProgramRun s(sandbox, options);
    ASSERT_TRUE(s.WaitFor(FrameShown)) << s.Dump();
    ASSERT_EQ(Stall(s), "") << s.Dump();
    const auto sent = Clock::now();
    if (ending.Typed != nullptr) {
        s.SendBytes(ending.Typed);
    } else {
        s.SendSignal(ending.Signal);
    }
    auto exit = WaitEndWithoutReading(s, std::chrono::milliseconds(1000));
    ASSERT_TRUE(exit) << "still running after a second";
    EXPECT_TRUE(exit->Signalled && exit->Signal == ending.Signal) << exit->Describe();
    EXPECT_LT(Clock::now() - sent, std::chrono::milliseconds(1000));
    // The modes go back whether or not the terminal took the last bytes.
    EXPECT_EQ(ModesDifference(s.InitialModes(), s.Modes()), "");
}

INSTANTIATE_TEST_SUITE_P(Endings, StalledTerminal,
                         ::testing::Values(Ending{"Sigterm", SIGTERM, nullptr},
                                           Ending{"Sighup", SIGHUP, nullptr},
                                           Ending{"CtrlC", SIGINT, "\x03"},
                                           Ending{"Sigusr1", SIGUSR1, nullptr},
                                           // The crash handler's bytes wait a bounded time too.
                                           Ending{"Sigsegv", SIGSEGV, nullptr}),
                         [](const auto& test) { return std::string(test.param.Name); });

// The terminal is non-blocking and full when the signal comes; it reads again as soon as the
// program has taken the signal (it has read the keys that waited). The give-back arrives.
TEST(StalledTerminal, ANonBlockingTerminalGetsTheGiveBackOnceItReads) {
    Sandbox sandbox;
    sandbox.Write("MANUAL.TXT", NumberedDocument(2000));
    ProgramRun s(sandbox, ManualOptions());
    ASSERT_TRUE(s.WaitFor(FrameShown)) << s.Dump();
    s.SetNonBlocking(true);
    ASSERT_EQ(Stall(s), "") << s.Dump();
    const long long before = BytesRead(s.Pid()).value_or(0);
    s.SendSignal(SIGTERM);
    const auto deadline = Clock::now() + kPatience;
    while (BytesRead(s.Pid()).value_or(before + 1) == before && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(DiedOfAndGaveBack(s, SIGTERM), "") << s.Dump();
    s.SetNonBlocking(false);
}

}  // namespace
}  // namespace e2e
