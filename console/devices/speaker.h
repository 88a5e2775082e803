// The PC speaker on this system. On a Linux virtual console a tone is played at its pitch by
// the console's tone request; on any other terminal (an emulator, ssh, tmux) it is the
// terminal bell, once per tone. Either way the program waits out the tone's duration, as a PC
// does when one tone follows another, so that consecutive tones are heard apart.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

namespace console {

// The PC's timer ticks 1193180 / 65536 times a second: about 18.2.
constexpr double kTicksPerSecond = 18.2;
constexpr int kTimerHertz = 1193180;

// The argument of the console's tone request: the duration in ms in the high 16 bits, the
// timer count for the pitch (1193180 / hertz) in the low 16. 0 for a tone that cannot sound.
std::uint32_t ToneRequest(int hertz, double ticks);

// How long the program waits after a tone: its duration, on the bell at least long enough
// for terminals that swallow a bell that follows another closely.
std::chrono::milliseconds ToneWait(double ticks, bool bell);

class Speaker {
 public:
    using Sleeper = std::function<void(std::chrono::milliseconds)>;

    // `terminalFd` is the terminal's descriptor; `ringBell` sends one bell through the
    // terminal's single writer. `sleep` waits (tests pass their own).
    Speaker(int terminalFd, std::function<void()> ringBell, Sleeper sleep = DefaultSleep());

    void Tone(int hertz, double ticks);
    bool OnVirtualConsole() const { return virtualConsole_; }

    static Sleeper DefaultSleep();

 private:
    int terminalFd_;
    bool virtualConsole_;
    std::function<void()> ringBell_;
    Sleeper sleep_;
};

}  // namespace console
