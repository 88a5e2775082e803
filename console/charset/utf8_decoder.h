// Documents in UTF-8 read as code page 437: the decoder of one UTF-8 sequence, the table of
// code page 437 read backwards, and the judgement of a document's encoding from its start.
// The program holds and shows every document as code page 437 bytes; a UTF-8 document is
// turned into them one character to one byte as it is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace console {

// The byte shown for a character that code page 437 does not hold and for every ill-formed
// sequence: 254, the black square, the glyph of a missing character in many fonts.
constexpr std::uint8_t kReplacementByte = 254;

// The code page 437 byte whose glyph a character is: ASCII (U+0000 to U+007F) as its own
// byte, every other character by the glyph table read backwards (U+263A is 1, U+2302 is 127,
// U+00E9 is 130, U+2554 is 201, U+00A0 is 255). Nothing for a character the code page lacks.
std::optional<std::uint8_t> Cp437OfCharacter(char32_t codePoint);

// The first sequence of `bytes` (not empty). A well-formed sequence gives its character and
// its length. An ill-formed one is invalid and takes the longest start of a well-formed
// sequence it has, at least one byte (a lone continuation byte, or E2 82 before an ASCII
// letter, takes its bytes alone), so that each ill-formed run counts once. With `more` (the
// bytes go on past the end of `bytes`), a sequence cut by that end gives Length 0: decode it
// again once more bytes are there.
struct Utf8Character {
    char32_t CodePoint = 0;
    std::size_t Length = 0;
    bool Valid = false;
};
Utf8Character DecodeUtf8(std::string_view bytes, bool more);

// The byte a decoded sequence shows as: its character in code page 437, or kReplacementByte;
// also kReplacementByte for the glyphs of the controls that a line's text acts on (tab, line
// feed, form feed, carriage return), whose bytes would be taken as those controls.
std::uint8_t Cp437OfUtf8(const Utf8Character& character);

// The UTF-8 byte-order mark, U+FEFF, with which a UTF-8 document may start.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// How a document's bytes are read.
enum class TextEncoding { Cp437, Utf8 };
struct EncodingJudgement {
    TextEncoding Encoding = TextEncoding::Cp437;
    std::size_t MarkLength = 0;  // 3 after the byte-order mark EF BB BF, which is not shown
    bool operator==(const EncodingJudgement&) const = default;
};

// How much of a document's start is judged: 64 KiB hold the 699 lines that the viewer can show
// and the 700 the print job reads of a manual of 80-column lines (699 x 82 bytes are 57,318),
// and are read in one call at the opening, so that a file of any size costs the same.
constexpr std::size_t kEncodingProbeLength = 64 * 1024;

// UTF-8 for a start that begins with the byte-order mark, or that is well-formed UTF-8 and
// holds at least one character beyond ASCII; else code page 437 (CP437 text with box drawing
// or accents is practically never well-formed UTF-8: ╔═ is C9 CD). `wholeFile` says the start
// is the whole document; otherwise a sequence cut by the end of the start is no fault.
EncodingJudgement JudgeEncoding(std::string_view start, bool wholeFile);

}  // namespace console
