// Text from outside quoted for messages.
#include "console/quoted_name.h"

#include <cstdint>

#include "console/charset/utf8_decoder.h"

namespace console {
namespace {

bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7f; }

void AppendHex(std::string& out, unsigned char c) {
    constexpr char kHex[] = "0123456789abcdef";
    out += "\\x";
    out += kHex[c >> 4];
    out += kHex[c & 0xf];
}

// How many bytes at the start of `text` (whose first byte is 0x80 or above) stand as they are:
// a well-formed UTF-8 sequence that is no C1 control, which some terminals act on; 0 otherwise.
std::size_t ReadableLength(std::string_view text) {
    Utf8Character character = DecodeUtf8(text, false);
    if (!character.Valid || (character.CodePoint >= 0x80 && character.CodePoint <= 0x9f)) return 0;
    return character.Length;
}

}  // namespace

std::string QuotedText(std::string_view text) {
    std::string quoted;
    while (!text.empty()) {
        auto c = static_cast<unsigned char>(text[0]);
        std::size_t length = c >= 0x80 ? ReadableLength(text) : IsControl(c) ? 0 : 1;
        if (length == 0) {
            AppendHex(quoted, c);
            length = 1;
        } else {
            quoted.append(text.substr(0, length));
        }
        text.remove_prefix(length);
    }
    return quoted;
}

std::string QuotedName(std::string_view name) { return "'" + QuotedText(name) + "'"; }

}  // namespace console
