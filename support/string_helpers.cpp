// The string and array helpers. The array routines exchange strings instead of copying their
// text, so scrolling the window by a line moves no text and takes no string space.
#include "support/string_helpers.h"

#include <utility>

namespace support {
namespace {

constexpr char kAnyByte = '?';

bool MatchesAt(std::string_view text, std::size_t start, std::string_view pattern) {
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != kAnyByte && pattern[i] != text[start + i]) return false;
    }
    return true;
}

// Whether the n + 1 elements from `first` on all lie inside an array of `size` elements.
bool RunFits(std::size_t size, std::size_t first, int n) {
    return first < size && static_cast<std::size_t>(n) < size - first;
}

}  // namespace

std::int16_t CountMatches(std::string_view text, std::string_view pattern) {
    if (pattern.empty() || text.empty()) return 0;
    int count = 0;
    std::size_t start = 0;
    while (text.size() - start >= pattern.size()) {
        if (MatchesAt(text, start, pattern)) {
            ++count;
            start += pattern.size();
        } else {
            ++start;
        }
    }
    return static_cast<std::int16_t>(count);
}

// A run that would reach past the array changes nothing: there are no elements to take part.
void ArrayScrollUp(std::span<String> array, std::size_t first, int n) {
    if (n < 1 || !RunFits(array.size(), first, n)) return;
    for (std::size_t i = first; i < first + static_cast<std::size_t>(n); ++i) {
        std::swap(array[i], array[i + 1]);
    }
}

void ArrayScrollDown(std::span<String> array, std::size_t first, String& s, int n) {
    if (n < 1 || !RunFits(array.size(), first, n)) return;
    for (std::size_t i = first + static_cast<std::size_t>(n); i > first; --i) {
        std::swap(array[i], array[i - 1]);
    }
    std::swap(array[first], s);
}

void StripHighBit(String& s) {
    for (char& byte : s) byte = static_cast<char>(static_cast<unsigned char>(byte) & 0x7F);
}

void ReplaceControls(String& s, std::string_view r) {
    const char replacement = r.empty() ? ' ' : r.front();
    for (char& byte : s) {
        if (static_cast<unsigned char>(byte) < 32) byte = replacement;
    }
}

std::int16_t MaxInt(std::int16_t a, std::int16_t b) { return a >= b ? a : b; }

std::int16_t StringLength(std::string_view s) { return static_cast<std::int16_t>(s.size()); }

}  // namespace support
