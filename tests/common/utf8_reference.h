// The C library's own converter (iconv), as a reference that owes nothing to the program's
// tables: code page 437 text written out as UTF-8, as a packager's `iconv -f CP437 -t UTF-8`
// writes it, and UTF-8 read strictly, as the standard has it.
#pragma once

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace testing_support {

// `bytes` converted from one encoding to another; nothing when iconv finds a byte sequence
// that is not of the first encoding, or one the second cannot hold.
inline std::optional<std::string> Iconv(std::string_view bytes, const char* from, const char* to) {
    iconv_t converter = ::iconv_open(to, from);
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
    }
    std::string in(bytes);
    std::string out(bytes.size() * 4 + 16, '\0');
    char* inAt = in.data();
    std::size_t inLeft = in.size();
    char* outAt = out.data();
    std::size_t outLeft = out.size();
    std::size_t result = ::iconv(converter, &inAt, &inLeft, &outAt, &outLeft);
    ::iconv_close(converter);
    if (result == static_cast<std::size_t>(-1) || inLeft != 0) return std::nullopt;
    out.resize(out.size() - outLeft);
    return out;
}

// Code page 437 text as UTF-8 (the bytes 0 to 127 as ASCII, as iconv has them).
inline std::string Cp437AsUtf8(std::string_view cp437) {
    std::optional<std::string> utf8 = Iconv(cp437, "CP437", "UTF-8");
    if (!utf8) throw std::runtime_error("iconv could not write code page 437 out as UTF-8");
    return *utf8;
}

// The characters of well-formed UTF-8; nothing for bytes that are not.
inline std::optional<std::u32string> StrictUtf8(std::string_view utf8) {
    std::optional<std::string> wide = Iconv(utf8, "UTF-8", "UTF-32LE");
    if (!wide) return std::nullopt;
    std::u32string characters(wide->size() / 4, U'\0');
    std::memcpy(characters.data(), wide->data(), characters.size() * 4);
    return characters;
}

// One character as UTF-8.
inline std::string Utf8Of(char32_t character) {
    std::string wide(4, '\0');
    std::memcpy(wide.data(), &character, 4);
    std::optional<std::string> utf8 = Iconv(wide, "UTF-32LE", "UTF-8");
    if (!utf8) throw std::runtime_error("iconv could not write a character out as UTF-8");
    return *utf8;
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The same text with its small letters made accented letters of code page 437 (a to z as the
// bytes 128 to 153, no UTF-8 in any order), so that a fixture of plain letters has a code page
// 437 form that must read as it does.
inline std::string Accented(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(0x80 + (c - 'a'));
    }
    return text;
}

// Where index `index` (from 0) of a code page 437 text lies in its UTF-8 form with `mark` before
// it: 0 at the start, else after the mark and the UTF-8 bytes of the characters before it.
inline std::int64_t Utf8OffsetOf(std::string_view cp437, std::size_t index, std::string_view mark) {
    if (index == 0) return 0;
    return static_cast<std::int64_t>(mark.size() + Cp437AsUtf8(cp437.substr(0, index)).size());
}

}  // namespace testing_support
