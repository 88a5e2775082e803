// Print jobs through the spooler's lp command. lp refuses a bad destination before it reads
// its input, so a job that fits in the pipe is written without error: the outcome is judged by
// lp's exit status, looked at after each write and at the end of the job, and by whether it
// could be started at all.
#include "console/devices/spooler_printer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include "console/devices/destination_model.h"
#include "console/numbered_error.h"

extern char** environ;

namespace console {
namespace {

// The scheduler answers a local question in a few milliseconds; one that takes this long is
// not waited for, and the job keeps the PC form.
constexpr std::chrono::milliseconds kLookupLimit{5000};

// Spawn settings for lp: its standard input is the pipe, its output goes nowhere and its
// messages to their pipe (or nowhere), and it starts with no signal blocked and SIGPIPE at its
// default.
class SpawnSetup {
 public:
    SpawnSetup(int inputFd, int messagesFd) {
        posix_spawn_file_actions_init(&actions_);
        posix_spawn_file_actions_adddup2(&actions_, inputFd, STDIN_FILENO);
        posix_spawn_file_actions_addopen(&actions_, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        if (messagesFd >= 0) {
            posix_spawn_file_actions_adddup2(&actions_, messagesFd, STDERR_FILENO);
        } else {
            posix_spawn_file_actions_adddup2(&actions_, STDOUT_FILENO, STDERR_FILENO);
        }
        posix_spawnattr_init(&attributes_);
        sigset_t none;
        sigemptyset(&none);
        posix_spawnattr_setsigmask(&attributes_, &none);
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGPIPE);
        posix_spawnattr_setsigdefault(&attributes_, &defaults);
        posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    ~SpawnSetup() {
        posix_spawnattr_destroy(&attributes_);
        posix_spawn_file_actions_destroy(&actions_);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    const posix_spawn_file_actions_t* Actions() const { return &actions_; }
    const posix_spawnattr_t* Attributes() const { return &attributes_; }

 private:
    posix_spawn_file_actions_t actions_;
    posix_spawnattr_t attributes_;
};

// One write to the pipe with SIGPIPE held off: a broken pipe is then only EPIPE, and the
// signal it leaves pending is taken back, so the program's own SIGPIPE handling is untouched.
ssize_t WriteWithoutSigpipe(int fd, std::string_view bytes, int& error) {
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    sigset_t previous;
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
    sigset_t pending;
    sigpending(&pending);
    bool alreadyPending = sigismember(&pending, SIGPIPE) == 1;
    ssize_t written = ::write(fd, bytes.data(), bytes.size());
    error = errno;
    if (written < 0 && error == EPIPE && !alreadyPending) {
        timespec now{};
        while (sigtimedwait(&pipeSignal, nullptr, &now) < 0 && errno == EINTR) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return written;
}

void SleepBriefly() {
    timespec pause{0, 1'000'000};  // 1 ms: lp ends within some 10 to 15 ms
    nanosleep(&pause, nullptr);
}

bool Succeeded(int status) { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }

std::chrono::milliseconds Left(std::chrono::steady_clock::time_point deadline) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                 std::chrono::steady_clock::now());
}

SpoolerPrinter::JobPlan PlanForDestination(const std::function<void()>& waitHook) {
    std::optional<std::string> model =
        ReadDestinationModel(waitHook, kLookupLimit, SpoolerPrinter::kWaitSlice);
    JobForm form = FormForModel(model ? &*model : nullptr);
    return {form, LpCommand(form)};
}

}  // namespace

SpoolerPrinter::SpoolerPrinter() : SpoolerPrinter(Planner(PlanForDestination), kStallLimit) {}

SpoolerPrinter::SpoolerPrinter(std::vector<std::string> command,
                               std::chrono::milliseconds stallLimit)
    : SpoolerPrinter(Planner([command](const std::function<void()>&) {
                         return JobPlan{JobForm::Pc, command};
                     }),
                     stallLimit) {}

SpoolerPrinter::SpoolerPrinter(Planner planner, std::chrono::milliseconds stallLimit)
    : planner_(std::move(planner)), stallLimit_(stallLimit) {}

SpoolerPrinter::~SpoolerPrinter() { DiscardJob(); }

void SpoolerPrinter::Fail(int number, std::string reason) {
    failed_ = true;
    reason_ = std::move(reason);
    throw NumberedError(number);
}

// What lp said last, or else how it ended.
std::string SpoolerPrinter::ReasonOfEnd(int status) {
    messages_.Drain();
    std::string said = messages_.LastLines();
    if (!said.empty()) return said;
    if (status == -1) return program_ + " could not be waited for";
    if (WIFSIGNALED(status)) {
        return program_ + " was ended by signal " + std::to_string(WTERMSIG(status)) + " (" +
               ::strsignal(WTERMSIG(status)) + ")";
    }
    return program_ + " ended with status " + std::to_string(WEXITSTATUS(status));
}

void SpoolerPrinter::Start() {
    reason_.clear();
    JobPlan plan = planner_(waitHook_);  // a stop meanwhile leaves nothing started
    form_ = plan.Form;
    if (plan.Command.empty()) Fail(err::kDeviceFault, "no print command");
    program_ = plan.Command.front();
    Spawn(plan.Command);
}

void SpoolerPrinter::Spawn(std::vector<std::string>& command) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        Fail(err::kDeviceFault,
             std::string("no pipe for ") + program_ + ": " + std::strerror(errno));
    }
    messages_.Open();
    pid_t pid = -1;
    int result = 0;
    {
        SpawnSetup setup(fds[0], messages_.ChildEnd());
        std::vector<char*> argv;
        for (std::string& word : command) argv.push_back(word.data());
        argv.push_back(nullptr);
        result =
            posix_spawnp(&pid, argv[0], setup.Actions(), setup.Attributes(), argv.data(), environ);
    }
    ::close(fds[0]);
    messages_.CloseChildEnd();
    if (result != 0) {
        ::close(fds[1]);
        messages_.Close();
        Fail(err::kDeviceFault, "cannot run " + program_ + ": " + std::strerror(result));
    }
    child_ = pid;
    pipe_ = fds[1];
    // Our end does not block, so a spooler that stops reading is noticed by poll's time limit.
    int flags = ::fcntl(pipe_, F_GETFL);
    if (flags < 0 || ::fcntl(pipe_, F_SETFL, flags | O_NONBLOCK) != 0) {
        Fail(err::kDeviceFault, std::string("the pipe to ") + program_ + " cannot be set up");
    }
}

void SpoolerPrinter::ThrowIfChildEnded() {
    int status = 0;
    pid_t ended = ::waitpid(child_, &status, WNOHANG);
    if (ended == 0 || (ended < 0 && errno == EINTR)) return;
    // lp ended before it had the whole job (or is gone): the job cannot be queued whole.
    child_ = -1;
    ClosePipe();
    Fail(err::kDeviceFault, ReasonOfEnd(ended < 0 ? -1 : status));
}

// lp closed its input: it is ending (its descriptors close before its parent can see its end),
// or reads no more. Its end within the kill grace gives the reason, as when it had ended before
// the write; else what it said.
void SpoolerPrinter::FailAsInputClosed() {
    int status = 0;
    if (WaitForChild(kKillGrace, status)) {
        child_ = -1;
        ClosePipe();
        Fail(err::kDeviceFault, ReasonOfEnd(status));
    }
    messages_.Drain();
    std::string said = messages_.LastLines();
    Fail(err::kDeviceFault,
         said.empty() ? "writing to " + program_ + " failed: " + std::strerror(EPIPE) : said);
}

void SpoolerPrinter::WriteSome(std::string_view& bytes) {
    int error = 0;
    ssize_t written = WriteWithoutSigpipe(pipe_, bytes, error);
    if (written >= 0) {
        bytes.remove_prefix(static_cast<std::size_t>(written));
        return;
    }
    if (error == EINTR) return;
    if (error == ENOSPC) Fail(err::kOutOfPaper, "no space left for the job");
    if (error == EPIPE) FailAsInputClosed();
    if (error != EAGAIN && error != EWOULDBLOCK) {
        Fail(err::kDeviceFault, "writing to " + program_ + " failed: " + std::strerror(error));
    }
    WaitToWrite();
}

void SpoolerPrinter::RunHook() {
    messages_.Drain();
    if (waitHook_) waitHook_();
}

// Waits until the pipe takes bytes again, in slices that give the wait hook its turns.
void SpoolerPrinter::WaitToWrite() {
    auto deadline = std::chrono::steady_clock::now() + stallLimit_;
    for (;;) {
        auto left = Left(deadline);
        if (left.count() <= 0) {
            Fail(err::kDeviceFault, program_ + " took nothing of the job for " +
                                        std::to_string(stallLimit_.count() / 1000) + " seconds");
        }
        pollfd waitFor{pipe_, POLLOUT, 0};
        int ready = ::poll(&waitFor, 1, static_cast<int>(std::min(left, kWaitSlice).count()));
        if (ready != 0 && !(ready < 0 && errno == EINTR)) return;
        RunHook();
    }
}

void SpoolerPrinter::Send(std::string_view bytes) {
    try {
        while (!bytes.empty()) {
            ThrowIfChildEnded();
            WriteSome(bytes);
        }
        ThrowIfChildEnded();
    } catch (const PrintStopped&) {
        Stop();
        throw;
    }
}

void SpoolerPrinter::Write(std::string_view bytes) {
    if (bytes.empty()) return;
    if (failed_) throw NumberedError(err::kDeviceFault);
    if (child_ <= 0) Start();
    if (form_ == JobForm::Sheets) {
        Send(SheetText(bytes));
    } else {
        Send(bytes);
    }
}

void SpoolerPrinter::WritePageFoot() {
    if (failed_) throw NumberedError(err::kDeviceFault);
    if (child_ <= 0) Start();
    Send(form_ == JobForm::Sheets ? kSheetPageFoot : kPcPageFoot);
}

bool SpoolerPrinter::WaitForChild(std::chrono::milliseconds limit, int& status) noexcept {
    auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        pid_t ended = ::waitpid(child_, &status, WNOHANG);
        if (ended == child_) return true;
        if (ended < 0 && errno != EINTR) {
            status = -1;  // not ours to reap any more: count it as a failure
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) return false;
        SleepBriefly();
    }
}

// WaitForChild in slices, the wait hook run between them.
bool SpoolerPrinter::WaitForChildWithHook(int& status) {
    auto deadline = std::chrono::steady_clock::now() + stallLimit_;
    for (;;) {
        auto left = Left(deadline);
        if (WaitForChild(std::max(std::chrono::milliseconds(0), std::min(left, kWaitSlice)),
                         status)) {
            return true;
        }
        if (left <= kWaitSlice) return false;
        RunHook();
    }
}

void SpoolerPrinter::EndJob() {
    if (failed_) {
        DiscardJob();
        throw NumberedError(err::kDeviceFault);
    }
    if (child_ <= 0) return;
    ClosePipe();  // the end of lp's input: now it queues the job
    int status = 0;
    bool ended = false;
    try {
        ended = WaitForChildWithHook(status);
    } catch (const PrintStopped&) {
        Stop();
        throw;
    }
    if (!ended) {
        std::string reason = program_ + " did not finish the job within " +
                             std::to_string(stallLimit_.count() / 1000) + " seconds";
        DiscardJob();
        reason_ = reason;
        throw NumberedError(err::kDeviceFault);
    }
    child_ = -1;
    if (!Succeeded(status)) {
        reason_ = ReasonOfEnd(status);
        messages_.Close();
        throw NumberedError(err::kDeviceFault);
    }
    messages_.Close();
}

// The job ends with what lp has: its input is closed, and an lp that has not queued it by the
// grace is stopped, so that the user is never held.
void SpoolerPrinter::Stop() noexcept {
    ClosePipe();
    if (child_ > 0) {
        int status = 0;
        if (!WaitForChild(kStopGrace, status)) Kill();
        child_ = -1;
    }
    messages_.Close();
}

// SIGTERM, and SIGKILL for an lp that ignores it or has stopped itself.
void SpoolerPrinter::Kill() noexcept {
    ::kill(child_, SIGTERM);
    int status = 0;
    if (!WaitForChild(kKillGrace, status)) {
        ::kill(child_, SIGKILL);
        while (::waitpid(child_, &status, 0) < 0 && errno == EINTR) {
        }
    }
    child_ = -1;
}

void SpoolerPrinter::DiscardJob() noexcept {
    // Stopped while its input is still open, lp never sees an end and queues nothing.
    if (child_ > 0) Kill();
    ClosePipe();
    messages_.Close();
    failed_ = false;
}

void SpoolerPrinter::ClosePipe() noexcept {
    if (pipe_ < 0) return;
    ::close(pipe_);
    pipe_ = -1;
}

}  // namespace console
