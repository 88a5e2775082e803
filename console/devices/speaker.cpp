// Tones through the Linux console's tone request, or the terminal bell elsewhere.
#include "console/devices/speaker.h"

#include <linux/kd.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <cmath>
#include <thread>

namespace console {
namespace {

// xterm drops a bell that comes within 200 ms of the one before.
constexpr std::chrono::milliseconds kBellGap{250};

bool IsVirtualConsole(int fd) {
    char type = 0;
    return fd >= 0 && ::ioctl(fd, KDGKBTYPE, &type) == 0;
}

long DurationMs(double ticks) {
    if (!(ticks > 0)) return 0;
    return std::lround(std::min(ticks * 1000.0 / kTicksPerSecond, 65535.0));
}

}  // namespace

std::uint32_t ToneRequest(int hertz, double ticks) {
    long ms = DurationMs(ticks);
    // Below 19 Hz the timer count does not fit in 16 bits; above the timer's rate it is 0.
    if (hertz < 19 || hertz > kTimerHertz || ms == 0) return 0;
    long count = kTimerHertz / hertz;
    return static_cast<std::uint32_t>(ms) << 16 | static_cast<std::uint32_t>(count & 0xFFFF);
}

std::chrono::milliseconds ToneWait(double ticks, bool bell) {
    std::chrono::milliseconds duration{DurationMs(ticks)};
    return bell ? std::max(duration, kBellGap) : duration;
}

Speaker::Speaker(int terminalFd, std::function<void()> ringBell, Sleeper sleep)
    : terminalFd_(terminalFd),
      virtualConsole_(IsVirtualConsole(terminalFd)),
      ringBell_(std::move(ringBell)),
      sleep_(std::move(sleep)) {}

Speaker::Sleeper Speaker::DefaultSleep() {
    return [](std::chrono::milliseconds wait) { std::this_thread::sleep_for(wait); };
}

void Speaker::Tone(int hertz, double ticks) {
    std::uint32_t request = ToneRequest(hertz, ticks);
    if (request == 0) {
        // A pitch no speaker can give is a pause of the same length, as on the PC.
        sleep_(ToneWait(ticks, false));
        return;
    }
    // The kernel ends the tone by itself after its duration.
    if (virtualConsole_ &&
        ::ioctl(terminalFd_, KDMKTONE, static_cast<unsigned long>(request)) == 0) {
        sleep_(ToneWait(ticks, false));
        return;
    }
    if (ringBell_) ringBell_();
    sleep_(ToneWait(ticks, true));
}

}  // namespace console
