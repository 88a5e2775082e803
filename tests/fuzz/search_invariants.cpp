/*
 * Compares what the search left in its memory and on the screen with the reference lines. A line
 * has two searched forms, and the viewer's state does not tell which one was used, so both checks
 * give the search the benefit of the doubt.
 */
#include "fuzz/search_invariants.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_check.h"
#include "viewer/file_window.h"
#include "viewer/search.h"
#include "viewer/viewer_state.h"

namespace fuzz {
namespace {

std::string UpperCase(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

// Columns count from 1. The length test comes before compare, which would throw for a start past
// the line's end; two characters at column 3 need a line of at least four.
bool HoldsAt(const std::string& line, int column, const std::string& text) {
    auto at = static_cast<std::size_t>(column - 1);
    return column >= 1 && at + text.size() <= line.size() &&
           line.compare(at, text.size(), text) == 0;
}

// The line as the search looks at it: read from the table, or, when the indexer read it for
// the search, prepared once more after upper-casing (with the filter on, that can differ).
struct SearchedForms {
    std::string FromTable;
    std::string FromIndexer;
};

SearchedForms Searched(const std::string& raw, bool filter) {
    return {ReferencePrepare(UpperCase(raw), filter),
            ReferencePrepare(UpperCase(ReferencePrepare(raw, filter)), filter)};
}

}  // namespace

void CheckNoMatchReported(const WindowOracle& oracle, const console::HeadlessConsole& con) {
    constexpr std::uint8_t kBoxColor = 112;
    // The corner and the colours are tested too, since a manual's own text could show the same
    // words there.
    bool boxShown = con.Text(5, 32, 16) == "Match not found!" && con.Text(4, 30, 1) == "\xC9" &&
                    con.AttributeAt(5, 32) == kBoxColor && con.AttributeAt(4, 30) == kBoxColor;
    if (!boxShown) return;
    const viewer::SearchState& m = viewer::SearchMemory();
    const std::string text(m.SearchText.data(), m.SearchText.size());
    const bool filter = viewer::State().Filter != 0;
    const int last = std::min(oracle.Document().LineCount(), viewer::kIndexCapacity - 1);
    for (int k = 1; k <= last; ++k) {
        SearchedForms forms = Searched(oracle.Document().Line(k).Text, filter);
        // A line counts as missed only if both forms hold the text.
        bool inBoth = forms.FromTable.find(text) != std::string::npos &&
                      forms.FromIndexer.find(text) != std::string::npos;
        Require(!inBoth, "\"Match not found!\" only when no line holds the text");
    }
}

void CheckShownMatch(const WindowOracle& oracle) {
    const viewer::SearchState& m = viewer::SearchMemory();
    const viewer::ViewerState& s = viewer::State();
    // Once the window has moved off the match, MatchRow no longer describes what is shown.
    if (m.SearchFound == 0 || m.MatchColumn == 0 || s.NextLine != m.SearchWindowMark) return;
    const int top = std::max(s.NextLine - s.Height, 1);
    Require(m.SearchLine >= top && m.SearchLine < top + s.Height,
            "the matching line is in the window");
    Require(m.MatchRow == m.SearchLine - top + 1, "MatchRow is the matching line's row");
    const std::string text(m.SearchText.data(), m.SearchText.size());
    Require(!text.empty(), "a shown match has a search text");
    SearchedForms forms = Searched(oracle.Document().Line(m.SearchLine).Text, s.Filter != 0);
    // Here either form is enough.
    Require(HoldsAt(forms.FromTable, m.MatchColumn, text) ||
                HoldsAt(forms.FromIndexer, m.MatchColumn, text),
            "the matching line holds the search text at MatchColumn");
}

}  // namespace fuzz
