// Small routines on the viewer's lines and its window of lines: counting a pattern, rotating a
// run of string-array elements by one place, cleaning a line in place, the larger of two
// integers, the length of a string. They work in place and never allocate.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "console/string_space.h"

namespace support {

using console::String;

// Non-overlapping occurrences of pattern in text; "?" in the pattern matches any byte.
std::int16_t CountMatches(std::string_view text, std::string_view pattern);
// The n + 1 elements array[first] .. array[first + n] move one place toward the start; the
// first goes to the end. Nothing changes for n < 1, nor for a run that reaches past the array.
void ArrayScrollUp(std::span<String> array, std::size_t first, int n);
// The run moves one place toward the end; s goes in at the start and the element pushed off
// the end comes back in s. Nothing changes for n < 1 or a run past the array, s included.
void ArrayScrollDown(std::span<String> array, std::size_t first, String& s, int n);
void StripHighBit(String& s);
// Every byte below 32 becomes the first byte of r, or a blank when r is empty.
void ReplaceControls(String& s, std::string_view r);
std::int16_t MaxInt(std::int16_t a, std::int16_t b);
std::int16_t StringLength(std::string_view s);

}  // namespace support
