// The UTF-8 decoder and the code page 437 table read backwards, against the C library's own
// strict UTF-8 reader (iconv) and the IBM table written out in the end-to-end tests; and the
// judgement of a document's encoding from its start.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "console/charset/utf8_decoder.h"
#include "tests/common/utf8_reference.h"
#include "tests/e2e/cp437_reference.h"

namespace console {
namespace {

using testing_support::StrictUtf8;
using testing_support::Utf8Of;

// Every byte but 0 (a blank, which is ASCII's space) is found again from its IBM glyph, and
// every ASCII character is its own byte, controls included.
TEST(Cp437Backwards, EveryGlyphGivesItsByte) {
    for (int byte = 1; byte <= 0xFF; ++byte) {
        SCOPED_TRACE(byte);
        char32_t glyph = byte >= 0x20 && byte < 0x7F ? char32_t(byte) : e2e::kCp437[byte];
        EXPECT_EQ(Cp437OfCharacter(glyph), byte);
    }
    for (char32_t ascii = 0; ascii < 0x80; ++ascii) EXPECT_EQ(Cp437OfCharacter(ascii), ascii);
}

TEST(Cp437Backwards, CharactersTheCodePageLacksHaveNoByte) {
    for (char32_t missing : {U'\u20AC', U'\u2018', U'\u00C0', U'\u4E2D', U'\uFF21', U'\uFFFD',
                             U'\U0001F600', U'\u0080', U'\u00AD'}) {
        SCOPED_TRACE(static_cast<int>(missing));
        EXPECT_FALSE(Cp437OfCharacter(missing).has_value());
    }
}

// Sequences at the edges of the well-formed ranges, and ill-formed ones: each decodes as the
// C library's strict reader reads the same bytes, and an ill-formed one takes the bytes of the
// longest start of a well-formed sequence it has.
struct SequenceCase {
    const char* Name;
    std::string Bytes;
    std::size_t Length;  // what the first decode takes
    bool Valid;
};

const SequenceCase kSequences[] = {
    {"ASCII", "A", 1, true},
    {"NUL", std::string(1, '\0'), 1, true},
    {"two bytes, lowest", "\xC2\x80", 2, true},
    {"e acute", "\xC3\xA9", 2, true},
    {"box corner", "\xE2\x95\x94", 3, true},
    {"three bytes, lowest", "\xE0\xA0\x80", 3, true},
    {"before the surrogates", "\xED\x9F\xBF", 3, true},
    {"noncharacter FFFE", "\xEF\xBF\xBE", 3, true},
    {"four bytes, lowest", "\xF0\x90\x80\x80", 4, true},
    {"highest character", "\xF4\x8F\xBF\xBF", 4, true},
    {"lone continuation byte", "\x80", 1, false},
    {"overlong two bytes", "\xC0\x80", 1, false},
    {"overlong C1", "\xC1\xBF", 1, false},
    {"overlong three bytes", "\xE0\x80\x80", 1, false},
    {"surrogate", "\xED\xA0\x80", 1, false},
    {"overlong four bytes", "\xF0\x80\x80\x80", 1, false},
    {"beyond U+10FFFF", "\xF4\x90\x80\x80", 1, false},
    {"F5 lead", "\xF5\x80\x80\x80", 1, false},
    {"FF", "\xFF", 1, false},
    {"three-byte start before ASCII",
     "\xE2\x82"
     "A",
     2, false},
    {"four-byte start before ASCII",
     "\xF0\x9F\x98"
     "A",
     3, false},
    {"two-byte lead before another lead", "\xC3\xC3\xA9", 1, false},
    {"CP437 box top", "\xC9\xCD", 1, false},
};

TEST(Utf8Decoder, SequencesDecodeAsTheStrictReaderReadsThem) {
    for (const auto& c : kSequences) {
        SCOPED_TRACE(c.Name);
        Utf8Character character = DecodeUtf8(c.Bytes, false);
        EXPECT_EQ(character.Length, c.Length);
        EXPECT_EQ(character.Valid, c.Valid);
        std::optional<std::u32string> strict = StrictUtf8(c.Bytes.substr(0, c.Length));
        EXPECT_EQ(strict.has_value(), c.Valid) << "the reference disagrees with the table";
        if (strict && c.Valid) {
            EXPECT_EQ(character.CodePoint, (*strict)[0]);
        }
    }
}

// Every lead byte with each boundary value behind it, one to three continuation positions:
// well-formed exactly where the C library says so, with its character.
TEST(Utf8Decoder, AgreesWithTheStrictReaderOnEveryLeadAndBoundary) {
    const unsigned char kBoundaries[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90,
                                         0x9F, 0xA0, 0xBF, 0xC0, 0xF4, 0xFF};
    for (int lead = 0x80; lead <= 0xFF; ++lead) {
        for (unsigned char second : kBoundaries) {
            for (unsigned char third : kBoundaries) {
                for (unsigned char fourth : {0x41, 0x80, 0xBF}) {
                    const std::string bytes{char(lead), char(second), char(third), char(fourth)};
                    Utf8Character character = DecodeUtf8(bytes, false);
                    ASSERT_GE(character.Length, 1u);
                    std::optional<std::u32string> strict =
                        StrictUtf8(std::string_view(bytes).substr(0, character.Length));
                    ASSERT_EQ(character.Valid, strict.has_value())
                        << std::hex << lead << ' ' << int(second) << ' ' << int(third);
                    if (character.Valid) {
                        ASSERT_EQ(character.CodePoint, (*strict)[0]);
                    }
                    // A longer well-formed start than the decoder took would be a fault.
                    for (std::size_t n = character.Length + 1; !character.Valid && n <= 4; ++n) {
                        ASSERT_FALSE(StrictUtf8(std::string_view(bytes).substr(0, n)));
                    }
                }
            }
        }
    }
}

TEST(Utf8Decoder, ASequenceCutByTheEndWaitsForMoreOrIsIllFormed) {
    for (std::string cut : {"\xC3", "\xE2\x95", "\xF0\x9F\x98"}) {
        SCOPED_TRACE(cut.size());
        EXPECT_EQ(DecodeUtf8(cut, true).Length, 0u);
        Utf8Character last = DecodeUtf8(cut, false);
        EXPECT_FALSE(last.Valid);
        EXPECT_EQ(last.Length, cut.size());
        EXPECT_EQ(Cp437OfUtf8(last), kReplacementByte);
    }
}

TEST(Utf8Decoder, WhatACharacterShowsAs) {
    const struct {
        std::string Bytes;
        int Byte;
    } cases[] = {
        {Utf8Of(U'\u2554'), 201},
        {Utf8Of(U'\u00E9'), 130},
        {Utf8Of(U'\u2302'), 127},
        {Utf8Of(U'\u263A'), 1},
        {Utf8Of(U'\u25BC'), 31},
        {Utf8Of(U'\u00A0'), 255},
        {"\t", 9},
        {"\r", 13},
        // The glyphs of the controls a line acts on: shown as nothing that acts.
        {Utf8Of(U'\u25CB'), 254},
        {Utf8Of(U'\u25D9'), 254},
        {Utf8Of(U'\u2640'), 254},
        {Utf8Of(U'\u266A'), 254},
        {Utf8Of(U'\u263C'), 15},
        {Utf8Of(U'\u2192'), 26},
        {Utf8Of(U'\u20AC'), 254},
        {Utf8Of(U'\u4E2D'), 254},
        {"\xC0\xAF", 254},
        {Utf8Of(U'\u25A0'), 254},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Cp437OfUtf8(DecodeUtf8(c.Bytes, false)), c.Byte) << c.Bytes;
    }
}

// The judgement of a start: the mark, or well-formed UTF-8 beyond ASCII; everything else is
// code page 437.
TEST(EncodingJudgement, FollowsTheMarkAndWellFormedTextBeyondAscii) {
    const EncodingJudgement kCp437{};
    const EncodingJudgement kUtf8{TextEncoding::Utf8, 0};
    const EncodingJudgement kMarked{TextEncoding::Utf8, 3};
    const struct {
        const char* Name;
        std::string Start;
        bool WholeFile;
        EncodingJudgement Expected;
    } cases[] = {
        {"empty", "", true, kCp437},
        {"ASCII only", "plain text\r\n", true, kCp437},
        {"the mark alone", "\xEF\xBB\xBF", true, kMarked},
        {"the mark before ASCII", "\xEF\xBB\xBFplain\r\n", true, kMarked},
        {"the mark before ill-formed bytes", "\xEF\xBB\xBF\xC9\xCD", true, kMarked},
        {"a mark later is a character", "a\xEF\xBB\xBF", true, kUtf8},
        {"caf\u00E9 in UTF-8", "caf\xC3\xA9\r\n", true, kUtf8},
        {"caf\u00E9 in CP437", "caf\x82\r\n", true, kCp437},
        {"a CP437 box top", "\xC9\xCD\xCD\xBB\r\n", true, kCp437},
        {"well-formed, then ill-formed", "caf\xC3\xA9 \x82", true, kCp437},
        {"cut by the end of a longer file", "caf\xC3\xA9 \xE2\x95", false, kUtf8},
        {"cut by the end of the file", "caf\xC3\xA9 \xE2\x95", true, kCp437},
        {"no whole character beyond ASCII", "ab\xE2\x95", false, kCp437},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(JudgeEncoding(c.Start, c.WholeFile), c.Expected);
    }
}

// The sample's box drawing and accents in code page 437 are never well-formed UTF-8; written
// out as UTF-8 by the C library they are.
TEST(EncodingJudgement, TellsTheTwoWritingsOfTheSameTextApart) {
    std::string cp437 = "\xC9\xCD\xCD\xBB\r\n\xBA Caf\x82 \x84 \xBA\r\n\xC8\xCD\xCD\xBC\r\n";
    EXPECT_EQ(JudgeEncoding(cp437, true).Encoding, TextEncoding::Cp437);
    EXPECT_EQ(JudgeEncoding(testing_support::Cp437AsUtf8(cp437), true).Encoding,
              TextEncoding::Utf8);
}

}  // namespace
}  // namespace console
