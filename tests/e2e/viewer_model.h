// What the viewer ought to show, worked out by the tests on their own: a plain reading of a
// document's bytes, the window rows it gives at a position, the frame's cells with its two
// position diamonds, and cell-for-cell comparisons of the terminal with those expectations.
// Each check returns "" when it holds and a description of the difference otherwise.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/common/vterm_screen.h"
#include "tests/e2e/program_run.h"

namespace e2e {

// For EXPECT_TRUE(Holds(...)): a check's difference, printed once and as text when it fails.
inline ::testing::AssertionResult Holds(const std::string& difference) {
    if (difference.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "\n" << difference;
}

// The viewer's frame with the program's fixed geometry: the corner at row 1, column 1, a
// window of 78 x 22 text cells from row 2, column 2, the key-help line on row 25.
constexpr int kWindowWidth = 78;
constexpr int kWindowHeight = 22;
constexpr int kFirstTextRow = 2;
constexpr int kFirstTextColumn = 2;
constexpr int kBottomBarRow = 24;
constexpr int kRightBarColumn = 80;

// PC colours: bright white on blue (the window and the key-help line), blue on light grey
// (the scroll bars), black on light grey (boxes and the search highlight), dark grey on black
// (the boxes' shadows).
struct PcColour {
    int Foreground;
    int Background;
};
constexpr PcColour kWindowColour{15, 1};
constexpr PcColour kBarColour{1, 7};
constexpr PcColour kBoxColour{0, 7};
constexpr PcColour kShadowColour{8, 0};

// Rows 25 and 1 of the viewer on MANUAL.TXT, as UTF-8.
extern const std::string kKeyHelpLine;
extern const std::string kTopBorder;

// The document's lines as the window shows them: split where CR LF, a lone CR or an LF ends a
// line (tests/common's reference reading), tabs turned into blanks up to stops every 8
// characters. Bytes stay bytes.
std::vector<std::string> ReadDocumentLines(std::string_view bytes);

// Window columns from leftColumn (from 1) of one line, width cells, blanks past its end, each
// byte as its code page 437 glyph in UTF-8.
std::string ShownPart(const std::string& line, int leftColumn, int width = kWindowWidth);

// The window's 22 rows against lines topLine (from 1) on, shifted to leftColumn; rows past the
// end of the document are blank.
std::string WindowDifference(const VtermScreen& screen, const std::vector<std::string>& lines,
                             int topLine, int leftColumn);

// The frame of MANUAL.TXT: top border, side borders, the right bar with its diamond at the
// given offset (0 = text row 2), the bottom bar with its diamond at the given offset (0 =
// column 3), and the key-help line, characters and colours.
std::string FrameDifference(const VtermScreen& screen, int verticalThumb, int horizontalThumb,
                            int terminalColours);

// Where the viewer stands: the window's top line and first column (both from 1) and the
// diamonds' offsets on the right and the bottom bar.
struct View {
    int Top = 1;
    int Left = 1;
    int VThumb = 0;
    int HThumb = 0;
};

// Waits until the window and the frame show the view, the window in its colour; "" when they
// do, else what differs and the screen.
std::string WaitForView(ProgramRun& session, const std::vector<std::string>& lines, View view);

// Waits until the window and the frame show the view with the search highlight in black on
// light grey: `length` cells from a screen row and column.
std::string WaitForMatch(ProgramRun& session, const std::vector<std::string>& lines, View view,
                         int row, int column, int length);

// A cell's colours; a blank cell only shows its background, so only that is compared there.
std::string CellColourDifference(const ScreenCell& cell, PcColour colour, int terminalColours);

// Every cell of a rectangle (rows and columns from 1, inclusive) in one colour.
std::string RegionColourDifference(const VtermScreen& screen, int top, int left, int bottom,
                                   int right, PcColour colour, int terminalColours);

// Text at a row and column, UTF-8, compared as shown (erased cells are blanks).
std::string TextDifference(const VtermScreen& screen, int row, int column, std::string_view text);

// Everything a screen shows, cell by cell, to tell later whether it came back unchanged.
struct ShownCell {
    char32_t Char;
    TermColour Foreground;
    TermColour Background;
    bool Bold;
};
std::vector<ShownCell> Snapshot(const VtermScreen& screen);
// Cells that changed since the snapshot, leaving out those for which skip(row, column) holds.
std::string SnapshotDifference(const VtermScreen& screen, const std::vector<ShownCell>& before,
                               const std::function<bool(int, int)>& skip = {});
// A snapshot's cell, rows and columns from 1.
const ShownCell& CellOf(const std::vector<ShownCell>& snapshot, int row, int column);

}  // namespace e2e
