/*
 * Waits for input on a small set of descriptors, through epoll until one cannot be registered and
 * through poll from then on. Add numbers the descriptors from 0, and Wait reports number n as bit
 * n of Ready's masks.
 */
#include "console/descriptor_wait.h"

#include <poll.h>
#include <sys/epoll.h>
#include <unistd.h>

#include <cerrno>

namespace console {

DescriptorWait::~DescriptorWait() {
    if (epoll_ >= 0) ::close(epoll_);
}

int DescriptorWait::Add(int fd) {
    if (count_ == kMaxDescriptors) return -1;
    const int number = count_++;
    // Kept even while epoll works, since WaitByPoll builds its whole set from here once a later
    // descriptor is refused.
    fds_[static_cast<std::size_t>(number)] = fd;
    if (byPoll_) return number;
    if (epoll_ < 0) epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.u32 = static_cast<std::uint32_t>(number);
    if (epoll_ < 0 || ::epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &event) != 0) {
        // A regular file, or no epoll: every wait polls the set from now on.
        if (epoll_ >= 0) ::close(epoll_);
        epoll_ = -1;
        byPoll_ = true;
    }
    return number;
}

bool DescriptorWait::Wait(int timeoutMs, Ready& ready) {
    ready = Ready{};
    // With nothing added yet, epoll_ is still -1 and poll on an empty set just waits out the
    // timeout.
    if (byPoll_ || epoll_ < 0) return WaitByPoll(timeoutMs, ready);
    std::array<epoll_event, kMaxDescriptors> events{};
    int n = ::epoll_wait(epoll_, events.data(), count_, timeoutMs);
    // A signal ends the wait early as a success with no bits set, just like a timeout.
    if (n < 0) return errno == EINTR;
    for (int i = 0; i < n; ++i) {
        const epoll_event& event = events[static_cast<std::size_t>(i)];
        // Number 2, for example, gives mask 4.
        const std::uint32_t bit = 1u << event.data.u32;
        if (event.events & EPOLLIN) ready.Readable |= bit;
        if (event.events & (EPOLLHUP | EPOLLERR)) ready.HungUp |= bit;
    }
    return true;
}

bool DescriptorWait::WaitByPoll(int timeoutMs, Ready& ready) {
    std::array<pollfd, kMaxDescriptors> watched{};
    for (int i = 0; i < count_; ++i) {
        watched[static_cast<std::size_t>(i)] = {fds_[static_cast<std::size_t>(i)], POLLIN, 0};
    }
    int n = ::poll(watched.data(), static_cast<nfds_t>(count_), timeoutMs);
    if (n < 0) return errno == EINTR;
    for (int i = 0; i < count_; ++i) {
        const short events = watched[static_cast<std::size_t>(i)].revents;
        const std::uint32_t bit = 1u << i;
        if (events & POLLIN) ready.Readable |= bit;
        // A descriptor that is not open counts as hung up.
        if (events & (POLLHUP | POLLERR | POLLNVAL)) ready.HungUp |= bit;
    }
    return true;
}

}  // namespace console
