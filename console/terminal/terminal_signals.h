// The signals that concern the terminal. Every signal whose default ends the process (SIGTERM,
// SIGHUP, SIGINT, SIGQUIT, the user's, the timers', the resource limits', SIGPIPE, SIGIO,
// SIGPWR, SIGSTKFLT and the real-time signals), a resize (SIGWINCH), a stop request (SIGTSTP)
// and a continue (SIGCONT) only set a flag, write a byte to a pipe that the key wait watches
// and end a blocking read of the keys; the console acts on them at its next key read or screen
// update, and a frame that waits for the terminal gives up for an ending one. A crash (SIGSEGV,
// SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGSYS, SIGTRAP) gives the terminal back from inside the
// handler, with a restore string and terminal modes prepared in advance, and then dies of the
// same signal.
#pragma once

#include <termios.h>

#include <cstddef>
#include <string_view>

namespace console {

// How a read that waits for the keys ended.
enum class KeyRead {
    Bytes,        // `Count` bytes came
    Signalled,    // a signal came before any byte: it is to be taken
    NotBlocking,  // the descriptor does not wait (someone made it non-blocking): wait for it
    EndOfFile,
    Failed,
};
struct KeyReadResult {
    KeyRead What = KeyRead::Failed;
    std::size_t Count = 0;
};

struct SignalEvents {
    int Ending = 0;  // the ending signal that came, or 0
    bool Resized = false;
    bool StopRequested = false;
    bool Continued = false;
};

// Installs the handlers for its lifetime and puts the earlier ones back at its end. One at a
// time. Ending and stop signals that were ignored when the program started stay ignored (a
// program started under nohup keeps running when its terminal hangs up).
class TerminalSignals {
 public:
    TerminalSignals();
    ~TerminalSignals();
    TerminalSignals(const TerminalSignals&) = delete;
    TerminalSignals& operator=(const TerminalSignals&) = delete;

    // Readable once a signal has come; Take() empties it. -1 when no pipe could be made for it
    // (the process has no descriptor left).
    int WakeDescriptor() const;
    SignalEvents Take();
    // Whether an ending signal came that Take has not yet given.
    bool EndingSignalWaits() const;

    // Reads the keys from `fd`, waiting in the read itself until a byte or a signal comes:
    // woken by the byte, the program has it with no wait call before it. A signal that comes
    // while the read waits, or just before it, makes the descriptor non-blocking for the
    // moment, so the read gives up, but bytes that wait are still read then. The descriptor is
    // as it was when this returns. A signal taken on another thread is passed to the reading
    // one.
    KeyReadResult ReadUntilSignal(int fd, char* buffer, std::size_t size);

    // What the crash handler writes to `fd` and the modes it sets there (none when `modes` is
    // null). Empty bytes and no modes: the handler restores nothing.
    void SetCrashRestore(int fd, std::string_view bytes, const termios* modes);

    // Dies of an ending signal by its default action.
    [[noreturn]] static void DieOf(int signal);
    // Stops the process as SIGTSTP by default does; returns once it is continued.
    void StopProcess();
};

}  // namespace console
