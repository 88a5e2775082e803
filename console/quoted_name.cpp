// Names quoted for messages.
#include "console/quoted_name.h"

namespace console {
namespace {

bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7f; }

}  // namespace

bool HasControlCharacters(std::string_view name) {
    for (unsigned char c : name) {
        if (IsControl(c)) return true;
    }
    return false;
}

std::string QuotedName(std::string_view name) {
    std::string quoted = "'";
    for (unsigned char c : name) {
        if (IsControl(c)) {
            constexpr char kHex[] = "0123456789abcdef";
            quoted += "\\x";
            quoted += kHex[c >> 4];
            quoted += kHex[c & 0xf];
        } else {
            quoted += static_cast<char>(c);
        }
    }
    return quoted + "'";
}

}  // namespace console
