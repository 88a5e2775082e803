// The signals that concern the terminal. Ending signals (SIGTERM, SIGHUP, SIGINT, SIGQUIT),
// a resize (SIGWINCH), a stop request (SIGTSTP) and a continue (SIGCONT) only set a flag and
// write a byte to a pipe that the key wait watches; the console acts on them at its next key
// read or screen update. A crash (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT) gives the terminal
// back from inside the handler, with a restore string and terminal modes prepared in advance,
// and then dies of the same signal.
#pragma once

#include <termios.h>

#include <string_view>

namespace console {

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

    // Readable once a signal has come; Take() empties it.
    int WakeDescriptor() const;
    SignalEvents Take();

    // What the crash handler writes to `fd` and the modes it sets there (none when `modes` is
    // null). Empty bytes and no modes: the handler restores nothing.
    void SetCrashRestore(int fd, std::string_view bytes, const termios* modes);

    // Dies of an ending signal by its default action.
    [[noreturn]] static void DieOf(int signal);
    // Stops the process as SIGTSTP by default does; returns once it is continued.
    void StopProcess();
};

}  // namespace console
