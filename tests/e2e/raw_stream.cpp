// A small scanner for terminal output streams (ECMA-48 escape sequence syntax).
#include "tests/e2e/raw_stream.h"

#include <cstdio>

namespace e2e {
namespace {

bool Between(unsigned char c, unsigned lo, unsigned hi) { return c >= lo && c <= hi; }

// Length of the escape sequence at raw[at] (an ESC), or 0 when it is not a complete one.
std::size_t EscapeLength(std::string_view raw, std::size_t at) {
    std::size_t i = at + 1;
    if (i >= raw.size()) return 0;
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(raw[k]); };
    if (raw[i] == '[') {  // CSI: parameters, intermediates, one final byte
        ++i;
        while (i < raw.size() && Between(byte(i), 0x30, 0x3F)) ++i;
        while (i < raw.size() && Between(byte(i), 0x20, 0x2F)) ++i;
        return i < raw.size() && Between(byte(i), 0x40, 0x7E) ? i + 1 - at : 0;
    }
    if (raw[i] == ']' || raw[i] == 'P') {  // OSC or DCS: up to BEL or ST
        for (++i; i < raw.size(); ++i) {
            if (raw[i] == '\a' && raw[at + 1] == ']') return i + 1 - at;
            if (raw[i] == '\x1b') {
                return i + 1 < raw.size() && raw[i + 1] == '\\' ? i + 2 - at : 0;
            }
        }
        return 0;
    }
    while (i < raw.size() && Between(byte(i), 0x20, 0x2F)) ++i;  // charset designations etc.
    return i < raw.size() && Between(byte(i), 0x30, 0x7E) ? i + 1 - at : 0;
}

// Length of the UTF-8 character at raw[at], or 0 when it is malformed.
std::size_t Utf8Length(std::string_view raw, std::size_t at) {
    auto lead = static_cast<unsigned char>(raw[at]);
    std::size_t length = Between(lead, 0xC2, 0xDF)   ? 2
                         : Between(lead, 0xE0, 0xEF) ? 3
                         : Between(lead, 0xF0, 0xF4) ? 4
                                                     : 0;
    if (length == 0 || at + length > raw.size()) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if (!Between(static_cast<unsigned char>(raw[at + k]), 0x80, 0xBF)) return 0;
    }
    return length;
}

std::string Describe(std::string_view raw, std::size_t at) {
    std::size_t from = at < 8 ? 0 : at - 8;
    std::string text = "offset " + std::to_string(at) + ":";
    for (std::size_t k = from; k < raw.size() && k < at + 8; ++k) {
        char hex[8];
        std::snprintf(hex, sizeof hex, k == at ? " [%02x]" : " %02x",
                      static_cast<unsigned char>(raw[k]));
        text += hex;
    }
    return text;
}

}  // namespace

std::vector<std::string> StrayBytes(std::string_view raw, StreamRules rules) {
    std::vector<std::string> strays;
    for (std::size_t at = 0; at < raw.size();) {
        auto c = static_cast<unsigned char>(raw[at]);
        std::size_t length = 1;
        bool fine = true;
        if (c == 0x1b) {
            length = EscapeLength(raw, at);
            fine = length > 0;
        } else if (c >= 0x80) {
            length = rules.Utf8 ? Utf8Length(raw, at) : 0;
            fine = length > 0;
        } else if (c < 0x20 || c == 0x7f) {
            // Cursor movement, the line-drawing shifts (SO/SI), and the bell when expected.
            fine = c == '\r' || c == '\n' || c == '\b' || c == '\t' || c == 0x0e || c == 0x0f ||
                   (c == '\a' && rules.Bell);
        }
        if (!fine) strays.push_back(Describe(raw, at));
        at += length > 0 ? length : 1;
    }
    return strays;
}

}  // namespace e2e
