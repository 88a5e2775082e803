// The UTF-8 decoder follows the well-formed byte sequences of the Unicode standard (no
// overlong forms, no surrogates, nothing past U+10FFFF); the reverse of code page 437 is built
// once from its glyph table, so that the two can never disagree.
#include "console/charset/utf8_decoder.h"

#include <algorithm>
#include <array>
#include <utility>

#include "console/charset/cp437.h"

namespace console {
namespace {

constexpr char32_t kNoCharacter = 0xFFFD;
constexpr std::uint8_t kFirstNonAscii = 0x80;
constexpr std::uint8_t kHouse = 0x7F;    // byte 127 shows U+2302, not the DEL control
constexpr std::uint8_t kFirstGlyph = 1;  // byte 0 shows a blank, which ASCII's space is

// The glyphs of the bytes that are not their own ASCII character (1 to 31, 127, 128 to
// 255), sorted by glyph for a binary search.
using GlyphEntry = std::pair<char32_t, std::uint8_t>;
constexpr std::size_t kReverseSize = 31 + 1 + 128;

std::array<GlyphEntry, kReverseSize> BuildReverseTable() {
    std::array<GlyphEntry, kReverseSize> table{};
    std::size_t k = 0;
    for (int byte = kFirstGlyph; byte <= 0xFF; ++byte) {
        if (byte >= 0x20 && byte < kHouse) continue;
        auto b = static_cast<std::uint8_t>(byte);
        table[k++] = {Cp437ToUnicode(b), b};
    }
    std::sort(table.begin(), table.end());
    return table;
}

const std::array<GlyphEntry, kReverseSize>& ReverseTable() {
    static const std::array<GlyphEntry, kReverseSize> table = BuildReverseTable();
    return table;
}

// What a lead byte starts: how many continuation bytes follow, the bits it carries, and the
// range its first continuation byte must lie in (narrower after E0, ED, F0 and F4).
struct Lead {
    int Continuations = -1;  // -1: no lead byte
    char32_t Bits = 0;
    std::uint8_t Low = 0x80;
    std::uint8_t High = 0xBF;
};

Lead LeadOf(std::uint8_t byte) {
    if (byte >= 0xC2 && byte <= 0xDF) return {1, byte & 0x1Fu};
    if (byte == 0xE0) return {2, 0x0, 0xA0, 0xBF};
    if (byte == 0xED) return {2, 0xD, 0x80, 0x9F};
    if (byte >= 0xE1 && byte <= 0xEF) return {2, byte & 0x0Fu};
    if (byte == 0xF0) return {3, 0x0, 0x90, 0xBF};
    if (byte == 0xF4) return {3, 0x4, 0x80, 0x8F};
    if (byte >= 0xF1 && byte <= 0xF3) return {3, byte & 0x07u};
    return {};
}

}  // namespace

std::optional<std::uint8_t> Cp437OfCharacter(char32_t codePoint) {
    if (codePoint < kFirstNonAscii) return static_cast<std::uint8_t>(codePoint);
    const auto& table = ReverseTable();
    auto it = std::lower_bound(table.begin(), table.end(), GlyphEntry{codePoint, 0});
    if (it == table.end() || it->first != codePoint) return std::nullopt;
    return it->second;
}

Utf8Character DecodeUtf8(std::string_view bytes, bool more) {
    auto first = static_cast<std::uint8_t>(bytes[0]);
    if (first < kFirstNonAscii) return {first, 1, true};
    Lead lead = LeadOf(first);
    if (lead.Continuations < 0) return {kNoCharacter, 1, false};
    char32_t codePoint = lead.Bits;
    std::uint8_t low = lead.Low;
    std::uint8_t high = lead.High;
    const auto length = static_cast<std::size_t>(lead.Continuations) + 1;
    for (std::size_t i = 1; i < length; ++i) {
        if (i == bytes.size()) return more ? Utf8Character{} : Utf8Character{kNoCharacter, i};
        auto next = static_cast<std::uint8_t>(bytes[i]);
        if (next < low || next > high) return {kNoCharacter, i, false};
        codePoint = codePoint << 6 | (next & 0x3Fu);
        low = 0x80;
        high = 0xBF;
    }
    return {codePoint, length, true};
}

std::uint8_t Cp437OfUtf8(const Utf8Character& character) {
    if (!character.Valid) return kReplacementByte;
    std::uint8_t byte = Cp437OfCharacter(character.CodePoint).value_or(kReplacementByte);
    // The glyphs of the tab, line feed, form feed and carriage return (U+25CB, U+25D9, U+2640,
    // U+266A) would be acted on as those controls by the tab stops and the printer: a text in
    // code page 437 can hold none of them as a glyph either.
    bool actedOn = byte == '\t' || byte == '\n' || byte == '\f' || byte == '\r';
    if (actedOn && character.CodePoint >= kFirstNonAscii) return kReplacementByte;
    return byte;
}

EncodingJudgement JudgeEncoding(std::string_view start, bool wholeFile) {
    if (start.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
        return {TextEncoding::Utf8, kByteOrderMark.size()};
    }
    bool beyondAscii = false;
    for (std::size_t at = 0; at < start.size();) {
        if (static_cast<std::uint8_t>(start[at]) < kFirstNonAscii) {
            ++at;
            continue;
        }
        Utf8Character character = DecodeUtf8(start.substr(at), !wholeFile);
        if (character.Length == 0) break;  // cut by the end of the start
        if (!character.Valid) return {};
        beyondAscii = true;
        at += character.Length;
    }
    return beyondAscii ? EncodingJudgement{TextEncoding::Utf8, 0} : EncodingJudgement{};
}

}  // namespace console
