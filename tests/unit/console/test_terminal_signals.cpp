// The terminal's signal handling: flags and the wake-up pipe, ignored signals left ignored,
// the crash restore (in a child process that really dies of the signal, with a pty whose modes
// the handler must put back), dying of an ending signal, and stopping.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "console/terminal/output/terminal_writer.h"
#include "console/terminal/terminal_console.h"
#include "console/terminal/terminal_signals.h"

namespace console {
namespace {

bool Readable(int fd) {
    pollfd watched{fd, POLLIN, 0};
    return poll(&watched, 1, 0) == 1 && (watched.revents & POLLIN);
}

int WaitStatus(pid_t child, int options = 0) {
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, options), child);
    return status;
}

TEST(TerminalSignals, SignalsSetFlagsAndWakeTheKeyWait) {
    TerminalSignals signals;
    EXPECT_FALSE(Readable(signals.WakeDescriptor()));
    raise(SIGWINCH);
    raise(SIGTERM);  // only noticed: the program acts on it at its next key read
    EXPECT_TRUE(Readable(signals.WakeDescriptor()));
    SignalEvents events = signals.Take();
    EXPECT_TRUE(events.Resized);
    EXPECT_EQ(events.Ending, SIGTERM);
    EXPECT_FALSE(events.StopRequested);
    EXPECT_FALSE(Readable(signals.WakeDescriptor()));

    raise(SIGTSTP);
    raise(SIGCONT);
    events = signals.Take();
    EXPECT_TRUE(events.StopRequested);
    EXPECT_TRUE(events.Continued);
    EXPECT_EQ(events.Ending, 0);
    EXPECT_FALSE(signals.Take().Resized);
}

// Every signal whose default ends the process is noticed as an ending one, the real-time ones
// too; and while one waits to be acted on, a write that waits for a full terminal gives up.
TEST(TerminalSignals, EveryDefaultEndingSignalIsAnEndingOne) {
    const int endings[] = {SIGUSR1, SIGUSR2, SIGPIPE, SIGALRM,   SIGVTALRM, SIGPROF,      SIGXCPU,
                           SIGXFSZ, SIGIO,   SIGPWR,  SIGSTKFLT, SIGRTMIN,  SIGRTMIN + 7, SIGRTMAX};
    TerminalSignals signals;
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    fcntl(fds[1], F_SETFL, O_NONBLOCK);
    while (write(fds[1], "xxxxxxxx", 8) > 0) {
    }
    fcntl(fds[1], F_SETFL, 0);
    for (int signal : endings) {
        SCOPED_TRACE(strsignal(signal));
        raise(signal);
        EXPECT_EQ(WriteToTerminal(fds[1], "more"), WriteEnd::GaveUp);
        EXPECT_EQ(signals.Take().Ending, signal);
    }
    close(fds[0]);
    close(fds[1]);
}

void (*HandlerOf(int signal))(int) {
    struct sigaction action {};
    sigaction(signal, nullptr, &action);
    return action.sa_handler;
}

// A signal that was ignored when the handlers came (under nohup, or a shell's trap '' SIG) is
// left ignored while they are in force, and a stop or an ending that comes then is no event.
TEST(TerminalSignals, EarlierHandlersComeBackAndIgnoredSignalsStayIgnored) {
    const struct {
        const char* Name;
        int Signal;
    } cases[] = {
        {"SIGHUP", SIGHUP},   {"SIGINT", SIGINT},   {"SIGQUIT", SIGQUIT},
        {"SIGTERM", SIGTERM}, {"SIGTSTP", SIGTSTP},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        signal(c.Signal, SIG_IGN);
        {
            TerminalSignals signals;
            EXPECT_EQ(HandlerOf(c.Signal), SIG_IGN);
            raise(c.Signal);
            SignalEvents events = signals.Take();
            EXPECT_EQ(events.Ending, 0);
            EXPECT_FALSE(events.StopRequested);
        }
        EXPECT_EQ(HandlerOf(c.Signal), SIG_IGN);
        signal(c.Signal, SIG_DFL);
    }
    // Caught during the last case, and its default action back after it.
    EXPECT_EQ(HandlerOf(SIGTERM), SIG_DFL);
}

// In a child: the pty in other modes than the crash restore holds, then the crash.
[[noreturn]] void CrashWithRestore(int signal, int ptyFd, const termios& restoreModes) {
    TerminalSignals signals;
    termios changed = restoreModes;
    changed.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON);
    tcsetattr(ptyFd, TCSANOW, &changed);
    signals.SetCrashRestore(ptyFd, "\x1b[?1049l", &restoreModes);
    if (signal == SIGABRT) std::abort();
    raise(signal);
    _exit(0);
}

TEST(TerminalSignals, CrashRestoresTheTerminalAndDiesOfTheSignal) {
    for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
        SCOPED_TRACE(strsignal(signal));
        int master = -1;
        int slave = -1;
        ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
        termios found{};
        ASSERT_EQ(tcgetattr(slave, &found), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) CrashWithRestore(signal, slave, found);
        int status = WaitStatus(child);
        EXPECT_TRUE(WIFSIGNALED(status));
        if (WIFSIGNALED(status)) {
            EXPECT_EQ(WTERMSIG(status), signal);
        }
        char written[64] = {};
        ASSERT_TRUE(Readable(master));
        ssize_t n = read(master, written, sizeof written);
        EXPECT_EQ(std::string(written, n > 0 ? static_cast<std::size_t>(n) : 0), "\x1b[?1049l");
        termios after{};
        ASSERT_EQ(tcgetattr(slave, &after), 0);
        EXPECT_EQ(after.c_lflag, found.c_lflag);
        close(master);
        close(slave);
    }
}

TEST(TerminalSignals, DiesOfAnEndingSignalByItsDefaultAction) {
    for (int signal : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) {
        SCOPED_TRACE(strsignal(signal));
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            TerminalSignals signals;
            TerminalSignals::DieOf(signal);
        }
        int status = WaitStatus(child);
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), signal);
    }
}

TEST(TerminalSignals, StopProcessStopsUntilContinued) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A group of its own whose parent is outside it, so that the stop is not discarded.
        setpgid(0, 0);
        TerminalSignals signals;
        signals.StopProcess();
        // Back again: the stop request handler is in force once more.
        raise(SIGTSTP);
        _exit(signals.Take().StopRequested ? 7 : 8);
    }
    int status = WaitStatus(child, WUNTRACED);
    ASSERT_TRUE(WIFSTOPPED(status));
    kill(child, SIGCONT);
    status = WaitStatus(child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 7);
}

// A process with no descriptor left gets no pipe for the signals' wake-up: the console is
// refused with the reason, rather than run with signals that could not end a wait.
TEST(TerminalSignals, NoDescriptorLeftRefusesTheConsole) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int output = open("/dev/null", O_WRONLY);
        rlimit limit{32, 32};
        if (output < 0 || setrlimit(RLIMIT_NOFILE, &limit) != 0) _exit(2);
        while (open("/dev/null", O_RDONLY) >= 0) {
        }
        TerminalOptions options;
        options.InputFd = output;
        options.OutputFd = output;
        options.TermName = "xterm-256color";
        options.Rows = 25;
        options.Columns = 80;
        options.RequireTerminal = false;
        std::string whyNot;
        auto console = OpenTerminalConsole(options, whyNot);
        _exit(!console && whyNot.find("no pipe") != std::string::npos ? 0 : 1);
    }
    int status = WaitStatus(child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace console
