/*
 * Works on single bytes without a locale; the text results are built as String, while FindText
 * only looks at its views and allocates nothing.
 */
#include "console/string_services.h"

#include <string>

namespace console {

String UpperCase(std::string_view text) {
    String result(text.data(), text.size());
    UpperCaseInPlace(result);
    return result;
}

void UpperCaseInPlace(String& text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
}

String DecimalText(std::int32_t number) {
    std::string digits = std::to_string(number);
    // to_string puts a minus sign in that place itself, so 5 gives " 5" and -5 gives "-5".
    if (number >= 0) digits.insert(digits.begin(), ' ');
    return ToString(digits);
}

std::int32_t FindText(std::int32_t start, std::string_view text, std::string_view pattern) {
    if (start < 1) start = 1;
    auto from = static_cast<std::size_t>(start - 1);
    if (from > text.size()) return 0;
    // In "abc" start 3 gives 3 but start 4 gives 0, where find would report a match at the end.
    if (pattern.empty()) return from < text.size() ? start : 0;
    std::size_t at = text.find(pattern, from);
    return at == std::string_view::npos ? 0 : static_cast<std::int32_t>(at + 1);
}

}  // namespace console
