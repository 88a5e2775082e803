// The child loads libcups by its soname, the one the Debian package libcups2 installs; the
// declarations come from its development headers, so a changed signature fails the build.
#include "console/devices/destination_model.h"

#include <cups/cups.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

namespace console {
namespace {

constexpr std::size_t kLongestModel = 1024;

// The child's signals as a new program's: the program's own handlers would give the terminal
// back if the child were signalled.
void PlainSignals() {
    for (int number = 1; number < NSIG; ++number) {
        if (number != SIGKILL && number != SIGSTOP) ::signal(number, SIG_DFL);
    }
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
}

void WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
        ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
}

// In the child: the description on `fd`, or nothing, then the end. A program that ends while it
// waits (an ending signal ends it where it is) takes the child with it, so that a question to a
// scheduler that never answers is not left running.
[[noreturn]] void DescribeDestination(int fd, pid_t parent) {
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent) ::_exit(1);
    PlainSignals();
    int null = ::open("/dev/null", O_RDWR);
    if (null >= 0) {
        ::dup2(null, STDIN_FILENO);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
    }
    void* library = ::dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) ::_exit(1);
    auto getNamedDest =
        reinterpret_cast<decltype(&cupsGetNamedDest)>(::dlsym(library, "cupsGetNamedDest"));
    auto getOption = reinterpret_cast<decltype(&cupsGetOption)>(::dlsym(library, "cupsGetOption"));
    if (getNamedDest == nullptr || getOption == nullptr) ::_exit(1);
    // No name: the library's own choice, which is lp's (LPDEST, PRINTER, lpoptions, server).
    cups_dest_t* destination = getNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
    if (destination == nullptr) ::_exit(1);
    const char* model =
        getOption("printer-make-and-model", destination->num_options, destination->options);
    if (model == nullptr) ::_exit(1);
    WriteAll(fd, std::string_view(model).substr(0, kLongestModel));
    ::_exit(0);
}

void KillAndReap(pid_t child) noexcept {
    ::kill(child, SIGKILL);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
}

class ChildLookup {
 public:
    ChildLookup(pid_t child, int fd) : child_(child), fd_(fd) {}
    ~ChildLookup() {
        ::close(fd_);
        if (child_ > 0) KillAndReap(child_);
    }
    ChildLookup(const ChildLookup&) = delete;
    ChildLookup& operator=(const ChildLookup&) = delete;

    // Reads until the child closes its end; false on a time-out.
    bool ReadAll(const std::function<void()>& waitHook, std::chrono::milliseconds limit,
                 std::chrono::milliseconds slice) {
        auto deadline = std::chrono::steady_clock::now() + limit;
        char buffer[256];
        for (;;) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            pollfd readable{fd_, POLLIN, 0};
            int ready = ::poll(&readable, 1, static_cast<int>(std::min(left, slice).count()));
            if (ready > 0) {
                ssize_t n = ::read(fd_, buffer, sizeof buffer);
                if (n == 0) return true;
                if (n > 0 && text_.size() < kLongestModel) {
                    text_.append(buffer, static_cast<std::size_t>(n));
                } else if (n < 0 && errno != EINTR && errno != EAGAIN) {
                    return false;
                }
            } else if (ready == 0 && waitHook) {
                waitHook();
            }
        }
    }

    // The child's outcome, once its end is closed.
    bool Succeeded() {
        int status = 0;
        pid_t ended = -1;
        while ((ended = ::waitpid(child_, &status, 0)) < 0 && errno == EINTR) {
        }
        child_ = -1;
        return ended > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    const std::string& Text() const { return text_; }

 private:
    pid_t child_;
    int fd_;
    std::string text_;
};

}  // namespace

std::optional<std::string> ReadDestinationModel(const std::function<void()>& waitHook,
                                                std::chrono::milliseconds limit,
                                                std::chrono::milliseconds slice) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;
    const pid_t parent = ::getpid();
    pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        DescribeDestination(fds[1], parent);
    }
    ::close(fds[1]);
    if (child < 0) {
        ::close(fds[0]);
        return std::nullopt;
    }
    ChildLookup lookup(child, fds[0]);
    if (!lookup.ReadAll(waitHook, limit, slice) || !lookup.Succeeded()) return std::nullopt;
    return lookup.Text();
}

}  // namespace console
