// Starting, feeding, resizing and reaping a child on a pseudo-terminal.
#include "tests/e2e/pty_process.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

// execve wants NUL-terminated arrays of pointers; they are built before fork, since the child
// may only call async-signal-safe functions.
class CArgs {
 public:
    // Stores pointers into the strings' own buffers and copies no text, so the vector passed in
    // must outlive this object and stay unchanged until execve has run.
    explicit CArgs(const std::vector<std::string>& strings) {
        for (const auto& s : strings) pointers_.push_back(const_cast<char*>(s.c_str()));
        pointers_.push_back(nullptr);
    }
    char* const* Get() { return pointers_.data(); }

 private:
    std::vector<char*> pointers_;
};

// Never returns: it either becomes the program or reports why not and exits with 127.
[[noreturn]] void ExecChild(const std::string& directory, CArgs& argv, CArgs& environment) {
    // A blocked signal mask and ignored signals survive execve, so both are reset here; otherwise
    // the program would inherit whatever the harness had blocked or ignored.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int s : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGWINCH, SIGCHLD}) signal(s, SIG_DFL);
    // execve returns only on failure, so a failed chdir and a failed start both fall through to
    // the message. It does no PATH search, hence argv[0] must be a path.
    if (chdir(directory.c_str()) == 0) execve(argv.Get()[0], argv.Get(), environment.Get());
    const char message[] = "e2e: cannot start the child\n";
    // Descriptor 2 is already the pty or the stderr pipe, so the message arrives with the child's
    // output. The size less one leaves out the closing NUL.
    ssize_t ignored = write(2, message, sizeof message - 1);
    (void)ignored;
    // _exit skips the exit handlers and stdio buffers copied from the harness, which would
    // otherwise run or be flushed a second time.
    _exit(127);
}

ExitState Decode(int status) {
    ExitState state;
    if (WIFEXITED(status)) {
        state.Exited = true;
        state.Code = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        state.Signalled = true;
        state.Signal = WTERMSIG(status);
    }
    return state;
}

// End of file, an error and "nothing there now" all come back as an empty string; callers take it
// as the sign to stop reading.
std::string ReadSome(int fd) {
    char buffer[65536];
    ssize_t n = read(fd, buffer, sizeof buffer);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

}  // namespace

std::string ExitState::Describe() const {
    if (Exited) return "exit status " + std::to_string(Code);
    if (Signalled) return std::string("killed by signal ") + strsignal(Signal);
    return "still running";
}

PtyProcess::PtyProcess(const std::vector<std::string>& argv,
                       const std::vector<std::string>& environment, const std::string& directory,
                       PtySize size) {
    winsize window{};
    window.ws_row = static_cast<unsigned short>(size.Rows);
    window.ws_col = static_cast<unsigned short>(size.Columns);
    // The size is set as the pty is created, so the child's first size query already sees it.
    if (openpty(&master_, &slave_, nullptr, nullptr, &window) != 0) {
        throw std::runtime_error(std::string("openpty: ") + std::strerror(errno));
    }
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    // Taken before the fork, so nothing the child does to the terminal can slip into this
    // baseline.
    initialModes_ = Modes();
    CArgs cArgv(argv);
    CArgs cEnvironment(environment);
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
    if (pid_ == 0) {
        // Only a session leader without a controlling terminal can acquire one, so setsid must
        // come before TIOCSCTTY.
        setsid();
        ioctl(slave_, TIOCSCTTY, 0);
        for (int fd = 0; fd < 3; ++fd) dup2(slave_, fd);
        // Runs after the dup2 calls because it also closes the child's copies of both pty ends; 0
        // to 2 keep the terminal open.
        close_range(3, ~0U, 0);
        ExecChild(directory, cArgv, cEnvironment);
    }
}

PtyProcess::~PtyProcess() {
    // Poll comes first so that a child already reaped is neither signalled nor waited for again.
    // SIGKILL cannot be caught, so a child still running does not hold up the wait by handling the
    // signal.
    if (!Poll()) {
        kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
    if (master_ >= 0) close(master_);
    close(slave_);
}

void PtyProcess::CloseTerminal() {
    if (master_ < 0) return;
    close(master_);
    // With -1 here, poll skips the descriptor, so a later Read just waits out its timeout and
    // returns "", and the destructor does not close it twice.
    master_ = -1;
}

std::string PtyProcess::Read(std::chrono::milliseconds timeout) {
    pollfd fd{master_, POLLIN, 0};
    // The harness's own slave_ keeps the terminal side open, so a child's exit does not show up as
    // end of file here; Poll tells whether it has ended.
    if (poll(&fd, 1, static_cast<int>(timeout.count())) <= 0) return {};
    std::string bytes = ReadSome(master_);
    // Take what else is already there, so one call sees a whole burst of output.
    while (poll(&fd, 1, 0) > 0 && (fd.revents & POLLIN)) {
        std::string more = ReadSome(master_);
        if (more.empty()) break;
        bytes += more;
    }
    return bytes;
}

namespace {

// write may accept only part of the bytes, so the loop goes on from where it stopped: if 4 of 10
// are taken, the next call offers the 6 from offset 4. An interrupted call is repeated, and other
// errors throw with `what` as the prefix.
void WriteAll(int fd, const std::string& bytes, const char* what) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
        done += static_cast<std::size_t>(n);
    }
}

}  // namespace

void PtyProcess::Write(const std::string& bytes) { WriteAll(master_, bytes, "write to pty"); }

void PtyProcess::WriteFromElsewhere(const std::string& bytes) {
    // Bytes written to this side count as program output and come back through Read, whereas those
    // Write puts into master_ arrive as typed input.
    WriteAll(slave_, bytes, "write to the pty's program side");
}

void PtyProcess::Resize(PtySize size) {
    winsize window{};
    window.ws_row = static_cast<unsigned short>(size.Rows);
    window.ws_col = static_cast<unsigned short>(size.Columns);
    ioctl(master_, TIOCSWINSZ, &window);
}

void PtyProcess::SendSignal(int signal) {
    // Until it is reaped, an ended child keeps its pid; afterwards the number may belong to
    // another process, so nothing is sent once Poll has a result.
    if (!Poll()) kill(pid_, signal);
}

const std::optional<ExitState>& PtyProcess::Poll() {
    if (!exit_) {
        int status = 0;
        rusage usage{};
        // wait4 returns 0 while the child runs. Reaping works only once, so the result is kept in
        // exit_ and later calls skip the wait; wait4 also delivers the resource usage in the same
        // step.
        if (wait4(pid_, &status, WNOHANG, &usage) == pid_) {
            exit_ = Decode(status);
            auto micros = [](const timeval& t) {
                return std::chrono::seconds(t.tv_sec) + std::chrono::microseconds(t.tv_usec);
            };
            // User plus system time: 1 s 200000 us and 0 s 50000 us give 1250000 us.
            cpuTime_ = micros(usage.ru_utime) + micros(usage.ru_stime);
        }
    }
    return exit_;
}

termios PtyProcess::Modes() const {
    termios modes{};
    tcgetattr(slave_, &modes);
    return modes;
}

void PtyProcess::SetModes(const termios& modes) { tcsetattr(slave_, TCSANOW, &modes); }

void PtyProcess::SetNonBlocking(bool on) {
    // The other flags are read first and kept. The child's descriptors 0 to 2 are duplicates of
    // slave_ and share its status flags, so the change reaches the child too.
    int flags = fcntl(slave_, F_GETFL);
    fcntl(slave_, F_SETFL, on ? flags | O_NONBLOCK : flags & ~O_NONBLOCK);
}

int PtyProcess::UnreadOutput() const {
    int count = 0;
    if (master_ < 0 || ioctl(master_, FIONREAD, &count) != 0) return 0;
    return count;
}

std::string PtyProcess::TakeUnreadInput() {
    termios saved = Modes();
    termios raw = saved;
    // Canonical mode would hide an unfinished line; switch it off just to look.
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    // With both at 0, a read returns at once even when nothing is waiting, which is what ends the
    // loop below; a minimum of 1 could block it.
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    tcsetattr(slave_, TCSANOW, &raw);
    std::string bytes;
    for (std::string more = ReadSome(slave_); !more.empty(); more = ReadSome(slave_)) {
        bytes += more;
    }
    // Puts the modes back, so that a later comparison with InitialModes sees what the child left
    // and not this peek.
    tcsetattr(slave_, TCSANOW, &saved);
    return bytes;
}

DetachedResult RunDetached(const std::vector<std::string>& argv,
                           const std::vector<std::string>& environment,
                           const std::string& directory, std::chrono::milliseconds timeout) {
    int out[2];
    int err[2];
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    CArgs cArgv(argv);
    CArgs cEnvironment(environment);
    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        setsid();
        int devNull = open("/dev/null", O_RDONLY);
        dup2(devNull, 0);
        // The copies made by dup2 do not carry close-on-exec, so 1 and 2 survive execve while the
        // original pipe ends are closed.
        dup2(out[1], 1);
        dup2(err[1], 2);
        close_range(3, ~0U, 0);
        ExecChild(directory, cArgv, cEnvironment);
    }
    // The parent must drop its write ends, or the pipes would never report end of file.
    close(out[1]);
    close(err[1]);
    DetachedResult result;
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.Stdout, &result.Stderr};
    auto deadline = Clock::now() + timeout;
    int openPipes = 2;
    while (openPipes > 0 && Clock::now() < deadline) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        // The cast drops fractions of a millisecond: with 0.4 ms left it gives 0, and the added 1
        // makes poll sleep instead of spinning until the deadline.
        if (poll(fds, 2, static_cast<int>(left.count()) + 1) <= 0) continue;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
            std::string more = ReadSome(fds[i].fd);
            // A hung-up pipe may still hold data, so it is closed only when a read comes back
            // empty. The -1 makes poll pass over this entry from then on.
            if (more.empty()) {
                close(fds[i].fd);
                fds[i].fd = -1;
                --openPipes;
            }
            *sinks[i] += more;
        }
    }
    int status = 0;
    // A pipe still open here means the deadline passed. If the child was still running, Exit then
    // reports signal 9, and the output gathered so far is returned.
    if (openPipes > 0) kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    for (auto& fd : fds) {
        if (fd.fd >= 0) close(fd.fd);
    }
    result.Exit = Decode(status);
    return result;
}

}  // namespace e2e
