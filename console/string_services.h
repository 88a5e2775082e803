// The console's string services: upper-casing, the decimal text of a number and a substring
// search, with the PC's rules (only a to z change case; positions count from 1).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "console/string_space.h"

namespace console {

// Only the letters a to z become A to Z; every other byte stays as it is.
String UpperCase(std::string_view text);
void UpperCaseInPlace(String& text);
// The decimal text of a number: a non-negative one begins with one blank.
String DecimalText(std::int32_t number);
// Position (from 1) of the first occurrence of pattern in text at or after position start,
// or 0. An empty pattern is found at start while start lies within the text.
std::int32_t FindText(std::int32_t start, std::string_view text, std::string_view pattern);

}  // namespace console
