// The terminal writer: non-blocking writes, and poll between them while the terminal is full.
#include "console/terminal/output/terminal_writer.h"

#include <fcntl.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>

namespace console {
namespace {

// A wait between two looks at the pending signals: a signal ends the wait itself (poll is
// never restarted), so this only bounds the moment when one comes just before the wait.
constexpr int kLookEveryMs = 50;

std::atomic<bool (*)()> endingCheck{nullptr};
// The descriptor of a write without a bound while it may sit in write(), or -1; and whether a
// handler made it non-blocking to end that.
std::atomic<int> writingFd{-1};
std::atomic<bool> madeNonBlocking{false};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

std::int64_t NowMs() noexcept {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

bool EndingPending() noexcept {
    bool (*check)() = endingCheck.load();
    return check != nullptr && check();
}

// Makes the descriptor non-blocking for the writer's time, and puts its flags back after.
class NonBlocking {
 public:
    explicit NonBlocking(int fd) noexcept : fd_(fd), flags_(fcntl(fd, F_GETFL)) {
        if (flags_ >= 0 && (flags_ & O_NONBLOCK) == 0) {
            changed_ = fcntl(fd, F_SETFL, flags_ | O_NONBLOCK) == 0;
        }
    }
    ~NonBlocking() {
        if (changed_) fcntl(fd_, F_SETFL, flags_);
    }
    NonBlocking(const NonBlocking&) = delete;
    NonBlocking& operator=(const NonBlocking&) = delete;

 private:
    int fd_;
    int flags_;
    bool changed_ = false;
};

// Waits until the terminal takes bytes again; false when the writer is to give up.
bool WaitForRoom(int fd, WriteLimit limit, std::int64_t deadlineMs) noexcept {
    while (true) {
        if (limit.StopOnEnding && EndingPending()) return false;
        int timeoutMs = kLookEveryMs;
        if (limit.BoundMs >= 0) {
            std::int64_t left = deadlineMs - NowMs();
            if (left <= 0) return false;
            timeoutMs = static_cast<int>(std::min<std::int64_t>(left, kLookEveryMs));
        }
        pollfd writable{fd, POLLOUT, 0};
        int n = poll(&writable, 1, timeoutMs);
        if (n < 0 && errno != EINTR) return false;
        if (n > 0) return (writable.revents & POLLOUT) != 0;
    }
}

// Registers an unbounded write for the handlers, and puts its descriptor back as it was.
class Interruptible {
 public:
    explicit Interruptible(int fd) noexcept : fd_(fd) { writingFd.store(fd); }
    ~Interruptible() {
        writingFd.store(-1);
        if (madeNonBlocking.exchange(false)) {
            int flags = fcntl(fd_, F_GETFL);
            if (flags >= 0) fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK);
        }
    }
    Interruptible(const Interruptible&) = delete;
    Interruptible& operator=(const Interruptible&) = delete;

 private:
    int fd_;
};

WriteEnd WriteAll(int fd, const char* bytes, std::size_t size, WriteLimit limit) noexcept {
    const std::int64_t deadlineMs = limit.BoundMs >= 0 ? NowMs() + limit.BoundMs : 0;
    while (size > 0) {
        ssize_t n = write(fd, bytes, size);
        if (n > 0) {
            bytes += n;
            size -= static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!WaitForRoom(fd, limit, deadlineMs)) return WriteEnd::GaveUp;
            continue;
        }
        return WriteEnd::Gone;
    }
    return WriteEnd::Done;
}

}  // namespace

void SetEndingCheck(bool (*pending)()) { endingCheck.store(pending); }

void InterruptTerminalWrite() noexcept {
    int fd = writingFd.load();
    if (fd < 0 || madeNonBlocking.load()) return;
    int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || (flags & O_NONBLOCK) != 0) return;
    if (fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0) madeNonBlocking.store(true);
}

// A signal that comes before the write is registered is seen by the look after it; one that
// comes after finds the write registered and ends it.
WriteEnd WriteToTerminal(int fd, const char* bytes, std::size_t size, WriteLimit limit) noexcept {
    if (limit.BoundMs >= 0) {
        NonBlocking nonBlocking(fd);
        return WriteAll(fd, bytes, size, limit);
    }
    Interruptible interruptible(fd);
    if (limit.StopOnEnding && EndingPending()) return WriteEnd::GaveUp;
    return WriteAll(fd, bytes, size, limit);
}

}  // namespace console
