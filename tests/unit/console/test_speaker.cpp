// Tones: the argument of the Linux console's tone request, and the bell with its waits on
// every other terminal.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <vector>

#include "console/devices/speaker.h"

namespace {

using namespace std::chrono_literals;

TEST(Speaker, ToneRequestHoldsMillisecondsAndTheTimerCount) {
    struct Case {
        int hertz;
        double ticks;
        std::uint32_t request;  // (ms << 16) | (1193180 / hertz, truncated), worked out by hand
    };
    const Case cases[] = {
        {4000, 0.5, 0x001B012A},  // 27 ms, count 298: the printer-fault tones
        {2000, 1, 0x00370254},    // 55 ms, count 596
        {1500, 1, 0x0037031B},    // 55 ms, count 795: the missing-file tone
        {37, 18.2, 0x03E87DF8},   // 1000 ms, count 32248: the lowest pitch a PC plays
        {18, 1, 0},               // a count past 16 bits: no tone
        {0, 1, 0},
        {440, 0, 0},              // no duration
        {440, 2000, 0xFFFF0A97},  // a duration past 65,535 ms is held at it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.hertz) + " Hz for " + std::to_string(c.ticks));
        EXPECT_EQ(console::ToneRequest(c.hertz, c.ticks), c.request);
    }
}

TEST(Speaker, AwayFromTheLinuxConsoleEachToneIsOneBellAndAWait) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);  // a descriptor that is no virtual console
    int bells = 0;
    std::vector<std::chrono::milliseconds> waits;
    console::Speaker speaker(
        fds[1], [&] { ++bells; }, [&](std::chrono::milliseconds wait) { waits.push_back(wait); });
    EXPECT_FALSE(speaker.OnVirtualConsole());
    speaker.Tone(4000, 0.5);
    speaker.Tone(2000, 1);
    speaker.Tone(1500, 18.2);
    speaker.Tone(0, 9.1);  // no pitch: a pause of half a second, no bell
    EXPECT_EQ(bells, 3);
    // Bells closer than xterm's 200 ms would merge, so each waits at least 250 ms.
    const std::vector<std::chrono::milliseconds> expected = {250ms, 250ms, 1000ms, 500ms};
    EXPECT_EQ(waits, expected);
    ::close(fds[0]);
    ::close(fds[1]);
}

}  // namespace
