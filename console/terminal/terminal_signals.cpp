// Signal handlers of the terminal console. Everything a handler touches is a lock-free atomic
// or a fixed buffer prepared before the handler can run; it calls only write(), poll(),
// fcntl(), clock_gettime(), gettid(), tgkill(), tcsetattr() and raise().
#include "console/terminal/terminal_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cassert>
#include <cerrno>
#include <cstring>

#include "console/terminal/output/terminal_writer.h"

namespace console {
namespace {

// Every signal whose default action ends the process, but the crash signals below and SIGKILL,
// which cannot be caught: the real-time signals are added to them at run time. (SIGCHLD,
// SIGWINCH and SIGURG are ignored by default, SIGCONT continues, the stop signals stop.)
constexpr std::array kEndingSignals = {SIGTERM, SIGHUP,  SIGINT,  SIGQUIT,   SIGUSR1,
                                       SIGUSR2, SIGPIPE, SIGALRM, SIGVTALRM, SIGPROF,
                                       SIGXCPU, SIGXFSZ, SIGIO,   SIGPWR,    SIGSTKFLT};
// Signals that a fault of the program's own raises (SIGSYS from a system call a filter
// forbids, SIGTRAP from a breakpoint): its state cannot be trusted, so the handler gives the
// terminal back by itself, with what was prepared for it.
constexpr std::array kCrashSignals = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGSYS, SIGTRAP};
constexpr std::array kFlagSignals = {SIGWINCH, SIGTSTP, SIGCONT};
// The crash handler's bytes get this long in all on a terminal that takes nothing.
constexpr int kCrashWriteBoundMs = 500;
// Passes a signal taken on another thread to the one that reads the keys. Ignored by default,
// and nothing else of the program uses it.
constexpr int kPassOnSignal = SIGURG;

std::atomic<int> pendingEnding{0};
std::atomic<bool> pendingResize{false};
std::atomic<bool> pendingStop{false};
std::atomic<bool> pendingContinue{false};
// Set once a handler has written to the wake pipe: only then is there anything to empty.
std::atomic<bool> pipeWritten{false};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

// The read of the keys that waits, while it may wait: its descriptor and its thread (0: none).
std::atomic<int> readerFd{-1};
std::atomic<pid_t> readerThread{0};
static_assert(std::atomic<pid_t>::is_always_lock_free);
// Set on the reading thread alone (by its handlers), once they made the descriptor
// non-blocking to end the read.
std::atomic<bool> readGivenUp{false};

int wakePipe[2] = {-1, -1};
bool installed = false;

// The crash restore: valid only while `crashReady` is set, so a crash while it is being
// rewritten restores nothing rather than half a string.
std::atomic<bool> crashReady{false};
int crashFd = -1;
std::array<char, 512> crashBytes{};
std::size_t crashLength = 0;
bool crashHasModes = false;
termios crashModes{};

struct SavedAction {
    int Signal;
    struct sigaction Action;
};
// Room for the fixed ones, the pass-on signal and the real-time signals (32 on Linux).
std::array<SavedAction, kEndingSignals.size() + kCrashSignals.size() + kFlagSignals.size() + 40>
    saved;
std::size_t savedCount = 0;

pid_t ThreadId() { return static_cast<pid_t>(syscall(SYS_gettid)); }

// On the reading thread: a read that waits gives up at once, and one already waiting gives up
// when the handler's return restarts it.
void EndTheRead() {
    int fd = readerFd.load();
    if (fd < 0 || readGivenUp.load()) return;
    int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || (flags & O_NONBLOCK) != 0) return;
    if (fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0) readGivenUp.store(true);
}

// Acts on the reading thread only. Sent from outside, it at most ends one wait, which the
// console begins again.
void OnPassedOn(int) {
    int savedErrno = errno;
    if (pid_t reader = readerThread.load(); reader != 0 && ThreadId() == reader) EndTheRead();
    errno = savedErrno;
}

// The flag is set before this, and the read's thread is looked at after the pipe is said to be
// written: a read that begins after that look finds the pipe written and does not wait.
void Wake() {
    int savedErrno = errno;
    char byte = 1;
    [[maybe_unused]] ssize_t n = write(wakePipe[1], &byte, 1);
    pipeWritten.store(true);
    if (pid_t reader = readerThread.load(); reader != 0) {
        if (ThreadId() == reader) {
            EndTheRead();
        } else {
            syscall(SYS_tgkill, getpid(), reader, kPassOnSignal);
        }
    }
    errno = savedErrno;
}

void OnEnding(int signal) {
    pendingEnding.store(signal);
    InterruptTerminalWrite();
    Wake();
}

void OnFlag(int signal) {
    if (signal == SIGWINCH) pendingResize.store(true);
    if (signal == SIGTSTP) pendingStop.store(true);
    if (signal == SIGCONT) pendingContinue.store(true);
    Wake();
}

bool EndingPending() { return pendingEnding.load() != 0; }

void OnCrash(int signal) {
    if (crashReady.load()) {
        WriteToTerminal(crashFd, crashBytes.data(), crashLength, {kCrashWriteBoundMs, false});
        if (crashHasModes) tcsetattr(crashFd, TCSANOW, &crashModes);
    }
    // SA_RESETHAND has already put the default action back; SA_NODEFER lets it act now.
    raise(signal);
}

void Install(int signal, void (*handler)(int), int flags, bool keepIgnored) {
    struct sigaction old {};
    sigaction(signal, nullptr, &old);
    if (keepIgnored && old.sa_handler == SIG_IGN) return;
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    sigaction(signal, &action, nullptr);
    saved[savedCount++] = {signal, old};
}

// A process out of descriptors gets no pipe; the console is then refused (see WakeDescriptor).
void MakePipe() {
    if (pipe(wakePipe) != 0) {
        wakePipe[0] = wakePipe[1] = -1;
        return;
    }
    for (int fd : wakePipe) {
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
}

}  // namespace

TerminalSignals::TerminalSignals() {
    assert(!installed && "one set of terminal signal handlers at a time");
    installed = true;
    MakePipe();
    pendingEnding = 0;
    pendingResize = pendingStop = pendingContinue = false;
    pipeWritten = false;
    readerFd = -1;
    readerThread = 0;
    readGivenUp = false;
    savedCount = 0;
    // SA_RESTART: the rest of the program (file reads, the spooler's pipe) never sees EINTR.
    for (int signal : kEndingSignals) Install(signal, OnEnding, SA_RESTART, true);
    for (int signal = SIGRTMIN; signal <= SIGRTMAX && savedCount < saved.size(); ++signal) {
        Install(signal, OnEnding, SA_RESTART, true);
    }
    Install(SIGWINCH, OnFlag, SA_RESTART, false);
    Install(SIGTSTP, OnFlag, SA_RESTART, true);
    Install(SIGCONT, OnFlag, SA_RESTART, false);
    Install(kPassOnSignal, OnPassedOn, SA_RESTART, false);
    for (int signal : kCrashSignals) Install(signal, OnCrash, SA_RESETHAND | SA_NODEFER, false);
    SetEndingCheck(EndingPending);
}

TerminalSignals::~TerminalSignals() {
    SetEndingCheck(nullptr);
    crashReady = false;
    for (std::size_t i = savedCount; i-- > 0;) {
        sigaction(saved[i].Signal, &saved[i].Action, nullptr);
    }
    savedCount = 0;
    for (int& fd : wakePipe) {
        close(fd);
        fd = -1;
    }
    installed = false;
}

int TerminalSignals::WakeDescriptor() const { return wakePipe[0]; }

bool TerminalSignals::EndingSignalWaits() const { return pendingEnding.load() != 0; }

// The pipe is emptied only after a handler wrote to it, so a look without signals costs no
// system call. (A handler that has written its byte but not yet said so leaves the pipe
// readable: the wait comes back here at once and empties it then.)
SignalEvents TerminalSignals::Take() {
    if (pipeWritten.exchange(false)) {
        std::array<char, 64> drain{};
        while (read(wakePipe[0], drain.data(), drain.size()) > 0) {
        }
    }
    SignalEvents events;
    events.Ending = pendingEnding.exchange(0);
    events.Resized = pendingResize.exchange(false);
    events.StopRequested = pendingStop.exchange(false);
    events.Continued = pendingContinue.exchange(false);
    return events;
}

KeyReadResult TerminalSignals::ReadUntilSignal(int fd, char* buffer, std::size_t size) {
    thread_local const pid_t self = ThreadId();
    KeyReadResult result;
    readerFd.store(fd);
    readerThread.store(self);
    // After a signal the read waits for nothing, but bytes that wait are still read: the
    // signal stays for the caller's next look, and a caller that waits for the terminal alone
    // gets them.
    if (pipeWritten.load()) EndTheRead();
    ssize_t n = read(fd, buffer, size);
    const int error = errno;
    if (n > 0) {
        result.What = KeyRead::Bytes;
        result.Count = static_cast<std::size_t>(n);
    } else if (n == 0) {
        result.What = KeyRead::EndOfFile;
    } else if (error == EINTR) {
        result.What = KeyRead::Signalled;  // a handler of someone else's, without restart
    } else if (error == EAGAIN || error == EWOULDBLOCK) {
        result.What = readGivenUp.load() ? KeyRead::Signalled : KeyRead::NotBlocking;
    }
    readerThread.store(0);
    readerFd.store(-1);
    if (readGivenUp.load()) {
        int flags = fcntl(fd, F_GETFL);
        if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
        readGivenUp.store(false);
    }
    return result;
}

void TerminalSignals::SetCrashRestore(int fd, std::string_view bytes, const termios* modes) {
    crashReady = false;
    crashFd = fd;
    crashLength = std::min(bytes.size(), crashBytes.size());
    if (crashLength > 0) std::memcpy(crashBytes.data(), bytes.data(), crashLength);
    crashHasModes = modes != nullptr;
    if (modes) crashModes = *modes;
    crashReady = crashLength > 0 || crashHasModes;
}

void TerminalSignals::DieOf(int signal) {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(signal);
    // Only a signal whose default is to be ignored gets here; none of the ending ones is.
    _exit(128 + signal);
}

void TerminalSignals::StopProcess() {
    struct sigaction ours {};
    struct sigaction defaults {};
    defaults.sa_handler = SIG_DFL;
    sigemptyset(&defaults.sa_mask);
    sigaction(SIGTSTP, &defaults, &ours);
    // The default action stops the process here; an orphaned process group is not stopped,
    // and then the program simply goes on.
    raise(SIGTSTP);
    sigaction(SIGTSTP, &ours, nullptr);
}

}  // namespace console
