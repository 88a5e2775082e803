// The code page 437 tables against the IBM character set, written here as the glyphs
// themselves (UTF-8 in this file) and decoded by the test's own reader.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

#include "console/charset/cp437.h"

namespace console {
namespace {

// The one code point of a UTF-8 literal.
char32_t DecodeUtf8(std::string_view text) {
    // The cast to unsigned char matters where char is signed: a lead byte such as 0xE2 would
    // otherwise turn negative and spoil the shifts and masks below.
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    // The length of the literal alone selects the form, so the text must be one well-formed
    // character of one to three bytes. Nothing here checks the lead byte, and a four-byte
    // character would be decoded wrongly.
    if (text.size() == 1) return byte(0);
    // Five bits from the lead byte, six from the next: "é" is C3 A9, giving (0x03 << 6) | 0x29 =
    // 0xE9.
    if (text.size() == 2) return ((byte(0) & 0x1F) << 6) | (byte(1) & 0x3F);
    // Four bits, then six and six: "╔" is E2 95 94, giving 0x2000 | 0x540 | 0x14 = 0x2554.
    return ((byte(0) & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F);
}

struct GlyphCase {
    // An int rather than a byte type, so that SCOPED_TRACE prints a number and not a character.
    int Byte;
    const char* Glyph;
};

// Rows from every part of the code page: the graphic set of the control slots, ASCII, the
// house, accented letters, shades, single, double and mixed box lines, blocks, Greek, maths.
constexpr GlyphCase kIbmGlyphs[] = {
    {0x01, "☺"}, {0x02, "☻"}, {0x03, "♥"}, {0x04, "♦"}, {0x05, "♣"}, {0x06, "♠"}, {0x07, "•"},
    {0x08, "◘"}, {0x09, "○"}, {0x0A, "◙"}, {0x0B, "♂"}, {0x0C, "♀"}, {0x0D, "♪"}, {0x0E, "♫"},
    {0x0F, "☼"}, {0x10, "►"}, {0x11, "◄"}, {0x12, "↕"}, {0x13, "‼"}, {0x14, "¶"}, {0x15, "§"},
    {0x16, "▬"}, {0x17, "↨"}, {0x18, "↑"}, {0x19, "↓"}, {0x1A, "→"}, {0x1B, "←"}, {0x1C, "∟"},
    {0x1D, "↔"}, {0x1E, "▲"}, {0x1F, "▼"}, {0x20, " "}, {0x41, "A"}, {0x7E, "~"}, {0x7F, "⌂"},
    {0x80, "Ç"}, {0x81, "ü"}, {0x82, "é"}, {0x8E, "Ä"}, {0x9B, "¢"}, {0x9E, "₧"}, {0x9F, "ƒ"},
    {0xA5, "Ñ"}, {0xA8, "¿"}, {0xA9, "⌐"}, {0xAB, "½"}, {0xAE, "«"}, {0xB0, "░"}, {0xB1, "▒"},
    {0xB2, "▓"}, {0xB3, "│"}, {0xB4, "┤"}, {0xB5, "╡"}, {0xB6, "╢"}, {0xB7, "╖"}, {0xB8, "╕"},
    {0xB9, "╣"}, {0xBA, "║"}, {0xBB, "╗"}, {0xBC, "╝"}, {0xBF, "┐"}, {0xC0, "└"}, {0xC4, "─"},
    {0xC5, "┼"}, {0xC6, "╞"}, {0xC9, "╔"}, {0xCD, "═"}, {0xCE, "╬"}, {0xD1, "╤"}, {0xD4, "╘"},
    {0xD5, "╒"}, {0xD6, "╓"}, {0xD9, "┘"}, {0xDA, "┌"}, {0xDB, "█"}, {0xDC, "▄"}, {0xDD, "▌"},
    {0xDE, "▐"}, {0xDF, "▀"}, {0xE0, "α"}, {0xE1, "ß"}, {0xE3, "π"}, {0xE4, "Σ"}, {0xE6, "µ"},
    {0xEA, "Ω"}, {0xEC, "∞"}, {0xEF, "∩"}, {0xF0, "≡"}, {0xF1, "±"}, {0xF2, "≥"}, {0xF3, "≤"},
    {0xF4, "⌠"}, {0xF5, "⌡"}, {0xF6, "÷"}, {0xF7, "≈"}, {0xF8, "°"}, {0xF9, "∙"}, {0xFA, "·"},
    {0xFB, "√"}, {0xFC, "ⁿ"}, {0xFD, "²"}, {0xFE, "■"},
};

TEST(Cp437, GlyphsAreTheIbmCharacterSet) {
    for (const GlyphCase& c : kIbmGlyphs) {
        SCOPED_TRACE(c.Byte);
        EXPECT_EQ(Cp437ToUnicode(static_cast<std::uint8_t>(c.Byte)), DecodeUtf8(c.Glyph));
    }
    // Kept out of the table because a no-break space written there would look just like the plain
    // space of 0x20.
    EXPECT_EQ(Cp437ToUnicode(0xFF), U'\u00A0');
}

TEST(Cp437, EveryByteShowsAsADistinctPrintableCharacter) {
    // Collects the glyphs only, not the shown forms: bytes 0 and 0xFF are both shown as a space,
    // so those do repeat.
    std::set<char32_t> seen;
    for (int byte = 0; byte < 256; ++byte) {
        SCOPED_TRACE(byte);
        char32_t glyph = Cp437ToUnicode(static_cast<std::uint8_t>(byte));
        char32_t shown = Cp437DisplayCodePoint(static_cast<std::uint8_t>(byte));
        // Never a C0 or C1 control, DEL, a surrogate or a non-character.
        for (char32_t cp : {glyph, shown}) {
            EXPECT_GE(cp, 0x20u);
            EXPECT_FALSE(cp >= 0x7F && cp <= 0x9F);
            EXPECT_FALSE(cp >= 0xD800 && cp <= 0xDFFF);
            // This also keeps every code point within 16 bits, hence within three bytes of UTF-8.
            EXPECT_LT(cp, 0xFFFEu);
        }
        // Byte 0 is exempt from the uniqueness check, so its glyph may equal that of another byte.
        if (byte != 0) {
            EXPECT_TRUE(seen.insert(glyph).second) << "glyph given twice";
        }
    }
    EXPECT_EQ(Cp437DisplayCodePoint(0), U' ');
    // The glyph of 0xFF is U+00A0, but what is shown is the plain space U+0020.
    EXPECT_EQ(Cp437DisplayCodePoint(0xFF), U' ');
    EXPECT_EQ(Cp437DisplayCodePoint(0xC9), DecodeUtf8("╔"));
}

TEST(Cp437, TypedCharactersFindTheirByte) {
    for (const GlyphCase& c : kIbmGlyphs) {
        // These bytes have glyphs but no way back from them, as the checks after the loop show for
        // ☺ and ⌂.
        if (c.Byte < 0x20 || c.Byte == 0x7F) continue;
        SCOPED_TRACE(c.Byte);
        // The lookup returns an optional, and an empty one equals no number, so a character that
        // is not found fails here too.
        EXPECT_EQ(UnicodeToCp437(DecodeUtf8(c.Glyph)), c.Byte);
    }
    EXPECT_EQ(UnicodeToCp437(U'\u00A0'), 0xFF);
    // The control slots' glyphs are no typed character; a euro sign has no byte.
    EXPECT_EQ(UnicodeToCp437(DecodeUtf8("☺")), std::nullopt);
    EXPECT_EQ(UnicodeToCp437(DecodeUtf8("⌂")), std::nullopt);
    EXPECT_EQ(UnicodeToCp437(DecodeUtf8("€")), std::nullopt);
    // A control character does not fall through to the byte of the same value: tab is not 0x09,
    // whose glyph is ○.
    EXPECT_EQ(UnicodeToCp437(U'\t'), std::nullopt);
}

TEST(Cp437, NarrowStandInsAreLineDrawingLettersWithAnAsciiFallback) {
    const std::string_view kVt100Letters = "qxlkmjtuvwna0`~+,-.}{gzyf";
    for (int byte = 0; byte < 256; ++byte) {
        SCOPED_TRACE(byte);
        NarrowGlyph glyph = Cp437NarrowGlyph(static_cast<std::uint8_t>(byte));
        EXPECT_GE(glyph.Ascii, 0x20);
        EXPECT_LT(glyph.Ascii, 0x7F);
        // Zero means there is no line-drawing letter. It has to be skipped, since the view ends
        // before the literal's terminating null and find would report it as missing.
        if (glyph.LineDrawing != 0) {
            EXPECT_NE(kVt100Letters.find(glyph.LineDrawing), std::string_view::npos);
        }
        // Plain ASCII must never carry a line-drawing letter: 0x71 stays {0, 'q'}, while 'q' in
        // the first field draws a horizontal line.
        if (byte >= 0x20 && byte < 0x7F) {
            EXPECT_EQ(glyph, (NarrowGlyph{0, char(byte)}));
        }
        // Every box-drawing character and block has a line-drawing stand-in.
        if (byte >= 0xB0 && byte <= 0xDF) {
            EXPECT_NE(glyph.LineDrawing, 0);
        }
    }
}

TEST(Cp437, NarrowStandInsLookLikeTheGlyph) {
    struct Case {
        int Byte;
        NarrowGlyph Expected;
    };
    // Each pair is the line-drawing letter, then the ASCII fallback. Single and double lines share
    // a pair, as 0xC4 and 0xCD do. The same character can differ in meaning by field: '-' is the
    // up arrow of 0x18 in the first and a horizontal line in the second.
    const Case cases[] = {
        {0xC4, {'q', '-'}}, {0xCD, {'q', '-'}}, {0xB3, {'x', '|'}}, {0xBA, {'x', '|'}},
        {0xDA, {'l', '+'}}, {0xC9, {'l', '+'}}, {0xBF, {'k', '+'}}, {0xBB, {'k', '+'}},
        {0xC0, {'m', '+'}}, {0xC8, {'m', '+'}}, {0xD9, {'j', '+'}}, {0xBC, {'j', '+'}},
        {0xC3, {'t', '+'}}, {0xCC, {'t', '+'}}, {0xB4, {'u', '+'}}, {0xB9, {'u', '+'}},
        {0xC1, {'v', '+'}}, {0xCA, {'v', '+'}}, {0xC2, {'w', '+'}}, {0xCB, {'w', '+'}},
        {0xC5, {'n', '+'}}, {0xCE, {'n', '+'}}, {0xD8, {'n', '+'}}, {0xB0, {'a', '#'}},
        {0xB1, {'a', '#'}}, {0xB2, {'a', '#'}}, {0xDB, {'0', '#'}}, {0x04, {'`', '*'}},
        {0x18, {'-', '^'}}, {0x19, {'.', 'v'}}, {0x1A, {'+', '>'}}, {0x1B, {',', '<'}},
        {0xF8, {'f', 'o'}}, {0xF1, {'g', '+'}}, {0x82, {0, 'e'}},   {0x80, {0, 'C'}},
        {0x8E, {0, 'A'}},   {0xA4, {0, 'n'}},   {0x01, {0, 'o'}},   {0x00, {0, ' '}},
        {0xFF, {0, ' '}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Byte);
        EXPECT_EQ(Cp437NarrowGlyph(static_cast<std::uint8_t>(c.Byte)), c.Expected);
    }
}

}  // namespace
}  // namespace console
