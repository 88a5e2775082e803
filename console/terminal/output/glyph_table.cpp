// The glyph table: UTF-8, or the line-drawing set and ASCII.
#include "console/terminal/output/glyph_table.h"

#include <algorithm>

#include "console/charset/cp437.h"
#include "console/charset/utf8_encoder.h"

namespace console {
namespace {

// The byte the terminal takes for each VT100 letter of its line-drawing set (acsc: pairs of
// the letter and that byte); 0 for a letter it lacks, and for all where it cannot switch sets.
std::array<char, 128> LineDrawingBytes(const TerminalControls& controls) {
    std::array<char, 128> lineDrawing{};
    if (controls.EnterLineDrawing.empty() || controls.LeaveLineDrawing.empty()) return lineDrawing;
    const std::string& pairs = controls.LineDrawingPairs;
    for (std::size_t at = 0; at + 1 < pairs.size(); at += 2) {
        auto letter = static_cast<unsigned char>(pairs[at]);
        if (letter < lineDrawing.size()) lineDrawing[letter] = pairs[at + 1];
    }
    return lineDrawing;
}

}  // namespace

GlyphTable BuildGlyphs(TerminalControls& controls, bool unicode) {
    std::array<char, 128> lineDrawing{};
    if (unicode) {
        controls.EnterLineDrawing.clear();
        controls.LeaveLineDrawing.clear();
    } else {
        lineDrawing = LineDrawingBytes(controls);
    }
    GlyphTable glyphs{};
    for (int byte = 0; byte < 256; ++byte) {
        std::string bytes;
        Glyph& glyph = glyphs[static_cast<std::size_t>(byte)];
        if (unicode) {
            AppendUtf8(bytes, Cp437DisplayCodePoint(static_cast<std::uint8_t>(byte)));
        } else {
            NarrowGlyph narrow = Cp437NarrowGlyph(static_cast<std::uint8_t>(byte));
            auto letter = static_cast<unsigned char>(narrow.LineDrawing);
            char inSet = letter != 0 && letter < lineDrawing.size() ? lineDrawing[letter] : 0;
            glyph.LineDrawing = inSet != 0;
            bytes.push_back(inSet != 0 ? inSet : narrow.Ascii);
        }
        glyph.Length = static_cast<std::uint8_t>(bytes.size());
        std::copy(bytes.begin(), bytes.end(), glyph.Bytes.begin());
    }
    return glyphs;
}

}  // namespace console
