// The one way out to the terminal: frames, the take-over and the give-back, the bell and the
// crash handler's prepared bytes all leave through WriteToTerminal. While the terminal takes
// nothing more (a stalled link, or a queue that is full) it waits with poll, so that an ending
// signal is acted on at once and a terminal that another program left non-blocking is waited
// for rather than given up at the first EAGAIN. A write without a bound (a frame) costs no
// more than the write itself: it writes as the descriptor is, and an ending signal that comes
// while it sits in write() makes the descriptor non-blocking, which ends the write; a write
// within a bound makes the descriptor non-blocking for its time.
#pragma once

#include <cstddef>
#include <string_view>

namespace console {

enum class WriteEnd {
    Done,    // every byte was taken
    GaveUp,  // the bound passed, or an ending signal is to be acted on
    Gone,    // the terminal failed (hung up, closed): nothing more reaches it
};

struct WriteLimit {
    int BoundMs = -1;  // the longest the terminal is waited for in all; -1: as long as it takes
    bool StopOnEnding = true;  // give up once an ending signal waits to be acted on
};

// Whether an ending signal waits to be acted on: set by the signal handling (nullptr: never).
// Called between waits; it must be async-signal-safe.
void SetEndingCheck(bool (*pending)());

// From an ending signal's handler, on the thread that writes (async-signal-safe): a write
// that sits in write() for the terminal gives up. Its descriptor is made blocking again by the
// writer.
void InterruptTerminalWrite() noexcept;

// Writes the bytes to `fd` within the limit. Async-signal-safe: it calls only fcntl(), write(),
// poll() and clock_gettime(), and puts the descriptor's flags back as they were.
WriteEnd WriteToTerminal(int fd, const char* bytes, std::size_t size, WriteLimit limit) noexcept;

inline WriteEnd WriteToTerminal(int fd, std::string_view bytes, WriteLimit limit = {}) noexcept {
    return WriteToTerminal(fd, bytes.data(), bytes.size(), limit);
}

}  // namespace console
