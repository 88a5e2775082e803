// The key wait's descriptor set, waited on with poll().
#include "console/terminal/descriptor_wait.h"

#include <poll.h>

#include <cerrno>

namespace console {

int DescriptorWait::Add(int fd) {
    if (count_ == kMaxDescriptors) return -1;
    const int number = count_++;
    fds_[static_cast<std::size_t>(number)] = fd;
    return number;
}

bool DescriptorWait::Wait(int timeoutMs, Ready& ready) {
    // Cleared first, so that a failed or interrupted wait leaves no bits from an earlier one.
    ready = Ready{};
    std::array<pollfd, kMaxDescriptors> watched{};
    for (int i = 0; i < count_; ++i) {
        watched[static_cast<std::size_t>(i)] = {fds_[static_cast<std::size_t>(i)], POLLIN, 0};
    }
    int n = ::poll(watched.data(), static_cast<nfds_t>(count_), timeoutMs);
    // An interrupted wait returns true with both masks zero, just as a timeout does.
    if (n < 0) return errno == EINTR;
    for (int i = 0; i < count_; ++i) {
        const short events = watched[static_cast<std::size_t>(i)].revents;
        const std::uint32_t bit = 1u << i;
        if (events & POLLIN) ready.Readable |= bit;
        // poll reports these three unasked. A pipe whose writer has closed can still hold bytes,
        // so a descriptor may have its bit in both masks.
        if (events & (POLLHUP | POLLERR | POLLNVAL)) ready.HungUp |= bit;
    }
    return true;
}

}  // namespace console
