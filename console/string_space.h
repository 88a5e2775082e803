// The string space: a store of fixed size that holds every string of the program. Its free
// space is what the viewer's memory guard looks at, and no string may grow past 32,767 bytes.
// Strings draw on it through StringSpaceAllocator, so console::String is the program's string.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace console {

constexpr std::size_t kMaxStringLength = 32767;
constexpr std::size_t kDefaultStringSpace = 1024 * 1024;  // a full window of the longest lines

// Program-wide accounting of the bytes that the program's strings hold.
class StringSpace {
 public:
    // Takes bytes from the space; raises error 14 when they are not there.
    static void Take(std::size_t bytes);
    static void Give(std::size_t bytes) noexcept;
    static std::int32_t Free();  // size less what the strings hold, never negative
    static std::size_t Size();
    static std::size_t Held();
    // Tests make the space smaller (or larger); the bytes already held stay held.
    static void SetSize(std::size_t bytes);
};

template <typename T>
struct StringSpaceAllocator {
    using value_type = T;
    StringSpaceAllocator() noexcept = default;
    template <typename U>
    StringSpaceAllocator(const StringSpaceAllocator<U>&) noexcept {}

    T* allocate(std::size_t n);
    void deallocate(T* p, std::size_t n) noexcept;

    // libstdc++ gives basic_string a max_size of (allocator max_size - 1) / 2, and clamps its
    // growth to it; 65535 makes that exactly 32,767, the longest string there may be.
    std::size_t max_size() const noexcept { return 2 * kMaxStringLength + 1; }

    template <typename U>
    bool operator==(const StringSpaceAllocator<U>&) const noexcept {
        return true;
    }
};

extern template struct StringSpaceAllocator<char>;

// The program's byte string (code page 437), positions counted from 1 where routines take
// positions. Growing one past 32,767 bytes throws std::length_error, which the traps turn
// into error 14.
using String = std::basic_string<char, std::char_traits<char>, StringSpaceAllocator<char>>;

inline String ToString(std::string_view s) { return String(s.data(), s.size()); }
inline std::string ToStd(const String& s) { return std::string(s.data(), s.size()); }

}  // namespace console
