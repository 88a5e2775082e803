// Waits in the kernel until one of a few descriptors can be read or has hung up: the terminal
// and the signals' wake pipe, polled together.
#pragma once

#include <array>
#include <cstdint>

namespace console {

class DescriptorWait {
 public:
    static constexpr int kMaxDescriptors = 4;

    DescriptorWait() = default;

    // Adds a descriptor to the set; its number there (bit 1 << number in Ready), or -1 when
    // the set is full.
    int Add(int fd);

    struct Ready {
        std::uint32_t Readable = 0;
        std::uint32_t HungUp = 0;  // hung up, failed or closed
    };
    // Waits up to timeoutMs (-1 for ever, 0 not at all). False, with errno, when the wait
    // failed; a wait that a signal interrupted reports nothing ready.
    bool Wait(int timeoutMs, Ready& ready);

 private:
    std::array<int, kMaxDescriptors> fds_{};
    int count_ = 0;
};

}  // namespace console
