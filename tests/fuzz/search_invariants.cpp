#include "fuzz/search_invariants.h"

#include <algorithm>
#include <string>

#include "fuzz/fuzz_check.h"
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

bool HoldsAt(const std::string& line, int column, const std::string& text) {
    auto at = static_cast<std::size_t>(column - 1);
    return column >= 1 && at + text.size() <= line.size() &&
           line.compare(at, text.size(), text) == 0;
}

}  // namespace

void CheckShownMatch(const WindowOracle& oracle) {
    const viewer::SearchState& m = viewer::SearchMemory();
    const viewer::ViewerState& s = viewer::State();
    if (m.SearchFound == 0 || m.MatchColumn == 0 || s.NextLine != m.SearchWindowMark) return;
    const int top = std::max(s.NextLine - s.Height, 1);
    Require(m.SearchLine >= top && m.SearchLine < top + s.Height,
            "the matching line is in the window");
    Require(m.MatchRow == m.SearchLine - top + 1, "MatchRow is the matching line's row");
    const std::string text(m.SearchText.data(), m.SearchText.size());
    Require(!text.empty(), "a shown match has a search text");
    const bool filter = s.Filter != 0;
    const std::string& raw = oracle.Document().Line(m.SearchLine).Text;
    // A line that the indexer read for the search arrives prepared and is prepared again after
    // upper-casing; with the filter on, that can differ from a line read from the table.
    const std::string fromTable = ReferencePrepare(UpperCase(raw), filter);
    const std::string fromIndexer =
        ReferencePrepare(UpperCase(ReferencePrepare(raw, filter)), filter);
    Require(HoldsAt(fromTable, m.MatchColumn, text) || HoldsAt(fromIndexer, m.MatchColumn, text),
            "the matching line holds the search text at MatchColumn");
}

}  // namespace fuzz
