#include "fuzz/window_invariants.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "viewer/file_window.h"
#include "viewer/viewer_state.h"

namespace fuzz {
namespace {

constexpr char kDiamond = '\x04';
constexpr char kShade = '\xB1';
constexpr int kLastShownLine = viewer::kIndexCapacity - 1;

int WindowTopLine(const viewer::ViewerState& s) { return std::max(s.NextLine - s.Height, 1); }

// Where the frontier stands once the index is complete. A document of at least Height lines
// is indexed up to the line after its last (or entry 700); a shorter one is all in the first
// fill, which stores one empty line after the last unless the last line's final block read
// already met the end of the file (a line without a line end that fills whole blocks).
int CompleteFrontier(const ReferenceDocument& document, int height) {
    int m = document.LineCount();
    if (m >= height) return std::min(m + 1, static_cast<int>(viewer::kIndexCapacity));
    if (m == 0) return 2;
    const ReferenceLine& last = document.Line(m);
    bool endMetByBlock = last.EndsAtEof && last.Bytes > 0 && last.Bytes % kBlockLength == 0;
    return endMetByBlock ? m + 1 : m + 2;
}

void CheckBounds(const ReferenceDocument& document, const viewer::ViewerState& s) {
    Require(s.IndexCapacity == viewer::kIndexCapacity, "IndexCapacity is 700");
    Require(s.LineOffsetTable.size() == static_cast<std::size_t>(s.IndexCapacity) + 1,
            "the line table has entries 1 to 700");
    Require(s.WindowLines.size() == static_cast<std::size_t>(s.Height) + 1,
            "WindowLines has slots 1 to Height");
    Require(s.NextLine >= 1 && s.NextLine <= s.IndexCapacity, "NextLine within 1 to 700");
    Require(s.IndexedLines >= 1 && s.IndexedLines <= s.IndexCapacity,
            "IndexedLines within 1 to 700");
    Require(s.LeftColumn >= 1 && s.LeftColumn <= std::max<int>(s.LongestLine, 0) + 1,
            "LeftColumn within 1 to LongestLine + 1");
    // A window read row by row raises IndexedLines to the row number (ReadWindowLine takes
    // the slot for the line), which passes the end of a document shorter than the window.
    const int frontier = CompleteFrontier(document, s.Height);
    const bool shortDocument = document.LineCount() < s.Height;
    const int highest = shortDocument ? std::max<int>(frontier, s.Height) : frontier;
    Require(s.IndexedLines <= highest, "the frontier never passes the end of the document");
    // The last page ends with the document's last line (or line 699) on the bottom row.
    Require(s.NextLine <= (shortDocument ? s.Height + 1 : frontier),
            "the window shows no line past the end of a document longer than the window");
    if (s.IndexComplete != 0) {
        Require(shortDocument ? s.IndexedLines >= frontier : s.IndexedLines == frontier,
                "a complete index ends at the document's end");
    }
}

void CheckLineTable(const ReferenceDocument& document, const viewer::ViewerState& s) {
    const int frontier = CompleteFrontier(document, s.Height);
    for (int k = 1; k <= s.IndexCapacity; ++k) {
        std::int32_t entry = s.LineOffsetTable[static_cast<std::size_t>(k)];
        if (entry == 0) {
            Require(k > std::min<int>(s.IndexedLines, frontier),
                    "lines up to the frontier are known");
            // Down and PgDn read from the start of line NextLine. (After End on a document
            // shorter than the window it lies past the lines read, where every line is empty.)
            Require(k != s.NextLine || document.LineCount() < s.Height,
                    "the line below the window has a known start");
            continue;
        }
        Require(entry == document.Line(k).Start, "a recorded start is the line's true start");
    }
}

void CheckRowsAndLongestLine(const WindowOracle& oracle, const viewer::ViewerState& s) {
    const int top = WindowTopLine(s);
    for (int r = 1; r <= s.Height; ++r) {
        const console::String& row = s.WindowLines[static_cast<std::size_t>(r)];
        const std::string& expected = oracle.Prepared(top + r - 1);
        Require(std::string_view(row.data(), row.size()) == expected,
                "a window row holds the prepared text of its line");
        Require(static_cast<int>(expected.size()) <= s.LongestLine,
                "LongestLine covers every row in the window");
    }
    const std::size_t longest = oracle.LongestShownLine();
    Require(static_cast<std::size_t>(std::max<int>(s.LongestLine, 0)) <= longest,
            "LongestLine is the length of some line that can be shown");
    if (s.IndexComplete != 0) {
        Require(static_cast<std::size_t>(s.LongestLine) == longest,
                "a complete index has measured every line that can be shown");
    }
}

// Exactly one diamond among the bar's cells, and the shade everywhere else.
void CheckBar(const console::HeadlessConsole& con, int row, int column, int cells, bool down,
              int diamondAt) {
    for (int k = 0; k < cells; ++k) {
        int r = down ? row + k : row;
        int c = down ? column : column + k;
        char cell = con.Text(r, c, 1)[0];
        Require(cell == (k == diamondAt ? kDiamond : kShade),
                "a scroll bar holds one diamond, at its recorded offset");
    }
}

}  // namespace

WindowOracle::WindowOracle(const ReferenceDocument& document, bool filter) : document_(document) {
    for (int k = 1; k <= kReferenceLines; ++k) {
        prepared_.push_back(ReferencePrepare(document.Line(k).Text, filter));
        if (k <= std::min(document.LineCount(), kLastShownLine)) {
            longest_ = std::max(longest_, prepared_.back().size());
        }
    }
}

const std::string& WindowOracle::Prepared(int line) const {
    return prepared_.at(static_cast<std::size_t>(line - 1));
}

void CheckWindowState(const WindowOracle& oracle) {
    const viewer::ViewerState& s = viewer::State();
    CheckBounds(oracle.Document(), s);
    CheckLineTable(oracle.Document(), s);
    CheckRowsAndLongestLine(oracle, s);
}

void CheckWindowOnScreen(const WindowOracle& oracle, const console::HeadlessConsole& con,
                         int color) {
    const viewer::ViewerState& s = viewer::State();
    const int top = WindowTopLine(s);
    for (int r = 1; r <= s.Height; ++r) {
        const std::string& line = oracle.Prepared(top + r - 1);
        std::string shown = line.size() >= static_cast<std::size_t>(s.LeftColumn)
                                ? line.substr(static_cast<std::size_t>(s.LeftColumn - 1))
                                : std::string();
        shown.resize(static_cast<std::size_t>(s.Width), ' ');
        Require(con.Text(s.OriginRow + r, s.OriginColumn + 1, s.Width) == shown,
                "the window shows each row from LeftColumn on");
        for (int c = 1; c <= s.Width; ++c) {
            Require(con.AttributeAt(s.OriginRow + r, s.OriginColumn + c) == (color & 0xFF),
                    "the repaint writes the window colour");
        }
    }
    if (s.Height > 2) {
        Require(s.VThumbPos >= 0 && s.VThumbPos <= s.Height - 3, "VThumbPos on the bar");
        CheckBar(con, s.OriginRow + 2, s.OriginColumn + s.Width + 1, s.Height - 2, true,
                 s.VThumbPos);
    }
    Require(s.HThumbPos >= 0 && s.HThumbPos <= s.Width - 3, "HThumbPos on the bar");
    CheckBar(con, s.BottomRow, s.OriginColumn + 2, s.Width - 2, false, s.HThumbPos);
}

}  // namespace fuzz
