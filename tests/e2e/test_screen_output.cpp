// What the program's characters and colours look like on the terminal: every byte of a
// document as its PC glyph in a UTF-8 locale, through the line-drawing set and ASCII in
// others, and the window colour, bright white on blue, under 256-, 8- and direct-colour terminfos.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/e2e/cp437_reference.h"
#include "tests/e2e/manual_program.h"
#include "tests/e2e/raw_stream.h"
#include "tests/e2e/screen_checks.h"

namespace e2e {
namespace {

// Where the document's first line shows (inside the viewer's frame), and how wide the fixture's
// lines are: narrower than the window, so that every byte is on show.
constexpr int kTextRow = 2;
constexpr int kTextColumn = 2;
constexpr std::size_t kLineLength = 64;

struct PlacedByte {
    int row;
    int column;
    unsigned char byte;
};

// Bytes 1-255 in order, 64 to a line, without the line-end bytes CR and LF, Ctrl-Z (which ends
// a text file) and the tab (which the viewer turns into blanks).
std::vector<PlacedByte> GlyphFixture(Sandbox& sandbox) {
    std::vector<PlacedByte> placed;
    std::string file;
    std::string line;
    for (int b = 1; b <= 255; ++b) {
        if (b == '\r' || b == '\n' || b == 0x1a || b == '\t') continue;
        placed.push_back({kTextRow + static_cast<int>(file.size() / (kLineLength + 2)),
                          kTextColumn + static_cast<int>(line.size()),
                          static_cast<unsigned char>(b)});
        line.push_back(static_cast<char>(b));
        if (line.size() == kLineLength || b == 255) {
            file += line + "\r\n";
            line.clear();
        }
    }
    sandbox.Write("MANUAL.TXT", file);
    return placed;
}

std::string CodePoint(char32_t c) {
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
    return text;
}

std::string Mismatch(const PlacedByte& p, char32_t shown, const std::string& expected) {
    char where[48];
    std::snprintf(where, sizeof where, "byte %3d at row %d column %d: ", p.byte, p.row, p.column);
    return where + CodePoint(shown) + ", expected " + expected + "\n";
}

// The characters libvterm shows for the DEC special graphics set, by the byte that selects
// each one there.
std::map<char, char32_t> LineDrawingSet() {
    VtermScreen terminal(1, 80);
    std::string letters;
    for (char c = 0x60; c <= 0x7e; ++c) letters.push_back(c);
    terminal.Feed("\x1b(0" + letters);
    std::map<char, char32_t> set;
    for (std::size_t i = 0; i < letters.size(); ++i) {
        set[letters[i]] = terminal.Cell(1, static_cast<int>(i) + 1).Char;
    }
    return set;
}

// The line-drawing letter of each single-line shape.
const std::map<std::string, char> kShapeLetters = {
    {"UL", 'j'},  {"DL", 'k'},  {"DR", 'l'},  {"UR", 'm'},  {"UDLR", 'n'}, {"LR", 'q'},
    {"UDR", 't'}, {"UDL", 'u'}, {"ULR", 'v'}, {"DLR", 'w'}, {"UD", 'x'},
};

std::string StrayList(const std::string& raw, StreamRules rules) {
    std::string list;
    for (const auto& stray : StrayBytes(raw, rules)) list += stray + "\n";
    return list;
}

// Byte 255 is a blank cell on the PC; the terminal may hold it as a no-break space or a blank.
bool Shows(const VtermScreen& screen, const PlacedByte& p, char32_t c) {
    char32_t shown = screen.Cell(p.row, p.column).Shown();
    return shown == c || (p.byte == 0xff && shown == U' ');
}

class Glyphs : public ::testing::TestWithParam<std::vector<std::string>> {};

TEST_P(Glyphs, EveryByteShowsItsCodePage437GlyphInUtf8) {
    Sandbox sandbox;
    auto placed = GlyphFixture(sandbox);
    ProgramRun session(sandbox, ManualOptions("xterm-256color", {}, GetParam()));
    auto allShown = [&](const VtermScreen& s) {
        for (const auto& p : placed) {
            if (!Shows(s, p, kCp437[p.byte])) return false;
        }
        return true;
    };
    session.WaitFor(allShown);
    std::string mismatches;
    for (const auto& p : placed) {
        char32_t shown = session.Screen().Cell(p.row, p.column).Shown();
        if (!Shows(session.Screen(), p, kCp437[p.byte])) {
            mismatches += Mismatch(p, shown, CodePoint(kCp437[p.byte]));
        }
    }
    EXPECT_EQ(mismatches, "") << session.Dump();
    // No byte of the document reaches the terminal as a control character or a broken sequence.
    EXPECT_EQ(StrayList(session.RawOutput(), StreamRules{true, false}), "");
    session.Press(Key::Escape);
    EXPECT_TRUE(session.WaitExit()) << session.Dump();
}

INSTANTIATE_TEST_SUITE_P(Utf8Locales, Glyphs,
                         ::testing::Values(std::vector<std::string>{"LANG=C.UTF-8"},
                                           std::vector<std::string>{"LANG=C", "LC_ALL=C.UTF-8"}));

class GlyphFallback : public ::testing::TestWithParam<std::vector<std::string>> {};

// Outside UTF-8 the box drawing comes from the terminal's line-drawing set, each character as
// the single line of its shape; everything else is an ASCII character or a line-drawing one,
// never a blank for a visible glyph, and no byte above 127 is sent.
TEST_P(GlyphFallback, BoxDrawingThroughTheLineDrawingSetAndNoGarbage) {
    Sandbox sandbox;
    auto placed = GlyphFixture(sandbox);
    ProgramRun session(sandbox, ManualOptions("xterm-256color", {}, GetParam()));
    const PlacedByte& last = placed.back();
    session.WaitFor([&](const VtermScreen& s) { return s.Cell(last.row, last.column).Char != 0; });
    auto lineDrawing = LineDrawingSet();
    std::set<char32_t> lineDrawingGlyphs;
    for (const auto& [letter, glyph] : lineDrawing) lineDrawingGlyphs.insert(glyph);
    std::string mismatches;
    for (const auto& p : placed) {
        char32_t shown = session.Screen().Cell(p.row, p.column).Shown();
        if (p.byte >= 0x20 && p.byte <= 0x7e) {
            if (shown != p.byte) mismatches += Mismatch(p, shown, "itself");
        } else if (p.byte >= kFirstBoxByte && p.byte < kFirstBoxByte + 40) {
            char letter = kShapeLetters.at(kBoxShapes[p.byte - kFirstBoxByte]);
            if (shown != lineDrawing[letter]) {
                mismatches += Mismatch(p, shown, CodePoint(lineDrawing[letter]));
            }
        } else {
            bool ascii = shown > 0x20 && shown <= 0x7e;
            bool blankAllowed = p.byte == 0xff && shown == U' ';
            if (!ascii && !lineDrawingGlyphs.count(shown) && !blankAllowed) {
                mismatches += Mismatch(p, shown, "ASCII or a line-drawing character");
            }
        }
    }
    EXPECT_EQ(mismatches, "") << session.Dump();
    EXPECT_EQ(StrayList(session.RawOutput(), StreamRules{false, false}), "");
    session.Press(Key::Escape);
    EXPECT_TRUE(session.WaitExit()) << session.Dump();
}

INSTANTIATE_TEST_SUITE_P(OtherLocales, GlyphFallback,
                         ::testing::Values(std::vector<std::string>{"LANG=C"},
                                           std::vector<std::string>{}));

// Outside UTF-8 the scroll bars' diamonds and shades come from xterm's line-drawing set too
// (it holds the diamond and the checker board, not the arrows, which stay ASCII).
TEST(GlyphFallback, ScrollBarsDrawTheirDiamondsAndShadesFromTheLineDrawingSet) {
    Sandbox sandbox;
    std::string manual;
    for (int k = 1; k <= 60; ++k) manual += "A line of the manual.\r\n";
    sandbox.Write("MANUAL.TXT", manual);
    ProgramRun session(sandbox, ManualOptions("xterm-256color", {}, {"LANG=C"}));
    auto lineDrawing = LineDrawingSet();
    const char32_t diamond = lineDrawing['`'];
    const char32_t shade = lineDrawing['a'];
    ASSERT_TRUE(session.WaitFor([&](const VtermScreen& s) {
        return s.Cell(24, 3).Char == diamond;
    })) << session.Dump();
    std::string problems;
    auto expect = [&](int row, int column, char32_t glyph) {
        char32_t shown = session.Screen().Cell(row, column).Shown();
        if (shown != glyph) {
            problems += "row " + std::to_string(row) + " column " + std::to_string(column) + ": " +
                        EncodeUtf8(shown) + ", expected " + EncodeUtf8(glyph) + "\n";
        }
    };
    expect(2, 80, U'^');
    expect(3, 80, diamond);
    for (int row = 4; row <= 22; ++row) expect(row, 80, shade);
    expect(23, 80, U'v');
    expect(24, 2, U'<');
    expect(24, 3, diamond);
    for (int column = 4; column <= 78; ++column) expect(24, column, shade);
    expect(24, 79, U'>');
    EXPECT_EQ(problems, "") << session.Dump();
    session.Press(Key::Escape);
    EXPECT_TRUE(session.WaitExit()) << session.Dump();
}

// The document window is PC colour 15 on 1. Its blanks keep the blue too. Direct-colour types
// take setaf's values from 8 on for RGB values: bright white must still be the palette's.
TEST(Colours, WindowIsBrightWhiteOnBlue) {
    for (const char* term : {"xterm-256color", "linux", "xterm-direct", "tmux-direct"}) {
        SCOPED_TRACE(term);
        Sandbox sandbox;
        sandbox.Write("MANUAL.TXT", "Bright white on blue.\r\nSecond line.\r\n");
        ProgramRun session(sandbox, ManualOptions(term));
        ASSERT_TRUE(session.WaitForText(kTextRow + 1, kTextColumn, "Second line."))
            << session.Dump();
        std::string problems;
        for (int row = kTextRow; row <= kTextRow + 1; ++row) {
            for (int column = kTextColumn; column < kTextColumn + 78; ++column) {
                ScreenCell cell = session.Screen().Cell(row, column);
                std::string where =
                    "row " + std::to_string(row) + " column " + std::to_string(column) + ": ";
                if (cell.Shown() != U' ') {
                    std::string mismatch = ColourMismatch(cell, 15, 1, TerminalColours(term));
                    if (!mismatch.empty()) problems += where + mismatch + "\n";
                } else if (cell.Background != TermColour{false, TerminalIndexOfPcColour(1)}) {
                    problems += where + "blank on " + cell.Background.Describe() + "\n";
                }
            }
        }
        EXPECT_EQ(problems, "") << session.Dump();
        session.Press(Key::Escape);
        EXPECT_TRUE(session.WaitExit()) << session.Dump();
    }
}

}  // namespace
}  // namespace e2e
