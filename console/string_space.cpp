/*
 * Keeps one running count of held bytes against a size that can change. The allocator charges the
 * count before it asks the heap and credits it on release, so a request over the limit never
 * reaches the heap.
 */
#include "console/string_space.h"

#include <algorithm>
#include <limits>
#include <new>

#include "console/numbered_error.h"

namespace console {
namespace {

std::size_t spaceSize = kDefaultStringSpace;
std::size_t heldBytes = 0;

}  // namespace

void StringSpace::Take(std::size_t bytes) {
    // Subtracting once bytes is known to fit avoids an overflow in heldBytes + bytes; with size
    // 100 and 90 held, 10 passes and 11 throws.
    if (bytes > spaceSize || heldBytes > spaceSize - bytes) {
        throw NumberedError(err::kOutOfStringSpace);
    }
    heldBytes += bytes;
}

void StringSpace::Give(std::size_t bytes) noexcept {
    heldBytes -= bytes <= heldBytes ? bytes : heldBytes;
}

std::int32_t StringSpace::Free() {
    // After SetSize shrinks the space the count can exceed it, and the unsigned subtraction below
    // would wrap.
    if (heldBytes >= spaceSize) return 0;
    // A space larger than 2 GiB reports the largest 32-bit number, never a negative one.
    return static_cast<std::int32_t>(
        std::min<std::size_t>(spaceSize - heldBytes, std::numeric_limits<std::int32_t>::max()));
}

std::size_t StringSpace::Size() { return spaceSize; }
std::size_t StringSpace::Held() { return heldBytes; }
void StringSpace::SetSize(std::size_t bytes) { spaceSize = bytes; }

template <typename T>
T* StringSpaceAllocator<T>::allocate(std::size_t n) {
    // One string never holds more than 32,767 bytes and its end mark.
    if (n > kMaxStringLength + 1) throw NumberedError(err::kOutOfStringSpace);
    StringSpace::Take(n * sizeof(T));
    try {
        return static_cast<T*>(::operator new(n * sizeof(T)));
    } catch (const std::bad_alloc&) {
        // No deallocate follows a failed allocate, so the charge is undone here.
        StringSpace::Give(n * sizeof(T));
        throw NumberedError(err::kOutOfMemory);
    }
}

template <typename T>
void StringSpaceAllocator<T>::deallocate(T* p, std::size_t n) noexcept {
    ::operator delete(p);
    StringSpace::Give(n * sizeof(T));
}

template struct StringSpaceAllocator<char>;

}  // namespace console
