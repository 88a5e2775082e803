// The search loop and the display of a match. Lines are read the way the file window reads
// them: at their recorded start in pieces of 82 bytes, or, beyond the index's frontier, by
// running the indexer up to them. Each line is upper-cased and prepared as the window shows
// it, so a match position is a character position of the shown line.
#include "viewer/search.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "console/console.h"
#include "console/numbered_error.h"
#include "console/string_services.h"
#include "support/file_handle.h"
#include "support/string_helpers.h"
#include "support/text_screen.h"
#include "viewer/file_window.h"
#include "viewer/line_preparation.h"
#include "viewer/search_boxes.h"
#include "viewer/viewer_state.h"

namespace viewer {
namespace {

SearchState memory;

// A fresh search starts at the window's top line; the same text again (a case-sensitive
// comparison with the upper-case SearchText) with the window where the last match left it
// goes on from the character after that match.
void BeginSearch() {
    SearchState& m = memory;
    console::String typed = m.SearchField.substr(0, static_cast<std::size_t>(m.SearchLength));
    if (typed != m.SearchText || State().NextLine != m.SearchWindowMark) {
        m.SearchText = console::UpperCase(typed);
        m.SearchLine = TopLine(State());
        m.SearchFound = 0;
        m.SearchWrapped = 0;
        m.MatchColumn = 0;
    }
    m.SearchField = console::String();
    m.SearchStartLine = m.SearchLine;
}

// SearchLineText = the line at its recorded start, joined from its pieces; past the last line
// of the document that is the empty text.
void ReadSearchLineFromTable() {
    SearchState& m = memory;
    ViewerState& s = State();
    SeekLineStart(m.SearchLine);
    m.SearchLineText = support::FileReadBlock(s.FileHandle, s.ReadBuffer);
    while (support::FileErrorCode() == console::err::kLineGoesOn) {
        MemoryGuard();
        m.SearchLineText += support::FileReadBlock(s.FileHandle, s.ReadBuffer);
    }
}

// Runs the indexer until it has read line SearchLine (its text is then IndexLine) or has met
// the end of the document first (the line is then empty).
void IndexThroughSearchLine() {
    SearchState& m = memory;
    ViewerState& s = State();
    while (s.IndexedLines <= m.SearchLine && s.IndexComplete == 0) IndexOneLine();
    if (s.IndexedLines > m.SearchLine) m.SearchLineText = s.IndexLine;
}

void LoadSearchLine() {
    SearchState& m = memory;
    const ViewerState& s = State();
    m.SearchLineText = console::String();  // free before the pieces of the next line arrive
    if (m.SearchLine < s.IndexedLines || s.IndexComplete != 0) {
        ReadSearchLineFromTable();
    } else {
        IndexThroughSearchLine();
    }
    console::UpperCaseInPlace(m.SearchLineText);
    PrepareLine(m.SearchLineText, s.Filter);
}

// The next occurrence at or after the character after MatchColumn; occurrences may overlap.
// A match may begin at character 32,767, so the start is counted in 32 bits.
void FindInSearchLine() {
    SearchState& m = memory;
    const std::int32_t start = static_cast<std::int32_t>(m.MatchColumn) + 1;
    m.MatchColumn =
        static_cast<std::int16_t>(console::FindText(start, m.SearchLineText, m.SearchText));
}

// To the next line; from the end of the document, or from line 699, the table's last line
// that can be read, back to line 1. True when it wrapped.
bool AdvanceSearchLine() {
    SearchState& m = memory;
    const ViewerState& s = State();
    ++m.SearchLine;
    if ((m.SearchLine > s.IndexedLines && s.IndexComplete != 0) ||
        m.SearchLine >= s.IndexCapacity) {
        m.SearchWrapped = 1;
        m.SearchLine = 1;
        return true;
    }
    return false;
}

// True with MatchColumn set at a match, false once the text occurs nowhere. A search without
// a match since its fresh start ends after it wrapped and passed its start line again. One
// that found a match before ends only with a match, which exists while the document is as it
// was; a document rewritten under the viewer may have lost it, so a search also ends once it
// has wrapped in this call and passed its start line, rather than run for ever.
//
// The start line is passed once the search moves on from it a second time: to the line after
// it, or, from line 699 (a window of one row on the last line that can be shown), by wrapping
// to line 1, as no line after it can be examined.
bool FindNextMatch() {
    SearchState& m = memory;
    bool wrappedHere = false;
    int movesFromStartLine = 0;
    for (;;) {
        if (m.MatchColumn == 0) LoadSearchLine();
        FindInSearchLine();
        if (m.MatchColumn != 0) return true;
        if (m.SearchLine == m.SearchStartLine) ++movesFromStartLine;
        if (AdvanceSearchLine()) wrappedHere = true;
        const bool passedStart = m.SearchLine > m.SearchStartLine || movesFromStartLine >= 2;
        if (m.SearchWrapped == 1 && passedStart && (m.SearchFound == 0 || wrappedHere)) {
            return false;
        }
    }
}

// Brings line SearchLine into the window with the line before it on top, or, when it is the
// document's last line, the last page. The file is just after the matching line, the last one
// read, so the end test tells whether it is the last. A window of one row has no room for the
// line before: the matching line itself goes on top.
void BringSearchLineIntoWindow() {
    const SearchState& m = memory;
    ViewerState& s = State();
    if (m.SearchLine <= s.NextLine - 1 && m.SearchLine >= s.NextLine - s.Height) return;
    if (support::FileAtEnd(s.FileHandle) != 0) {
        s.NextLine = static_cast<std::int16_t>(m.SearchLine + 1);
    } else {
        const int context = s.Height > 1 ? 1 : 0;
        s.NextLine = support::MaxInt(static_cast<std::int16_t>(m.SearchLine - context), 1);
    }
    FillPage();
}

// Keeps the match clear of the window's last column: a match left of LeftColumn (or at it)
// is first looked at from column 1; one that would reach the last column or beyond is shifted
// to begin in the middle of the window (column 40 of 78). LeftColumn never goes below 1.
void FitMatchIntoColumns() {
    SearchState& m = memory;
    ViewerState& s = State();
    const int length = static_cast<int>(m.SearchText.size());
    if (s.LeftColumn >= m.MatchColumn) s.LeftColumn = 1;
    m.MatchWindowColumn = static_cast<std::int16_t>(m.MatchColumn - s.LeftColumn + 1);
    if (m.MatchWindowColumn > s.Width - length) {
        s.LeftColumn = static_cast<std::int16_t>(std::max(m.MatchColumn - s.Width / 2, 1));
        m.MatchWindowColumn = static_cast<std::int16_t>(m.MatchColumn - s.LeftColumn + 1);
    }
}

void RepaintWindow() {
    const ViewerState& s = State();
    console::Current().Locate(s.OriginRow + 1, s.OriginColumn + 1);
    support::ScreenPrintLines(s.WindowLines, 1, s.Height, s.LeftColumn, s.Width, s.Color);
}

// Paints the matched characters, kept within the window's text cells (a window narrower than
// the search text cuts the highlight at its right edge). The page fill puts the matching line
// in the window unless the document shrank on disk between the search's read and the fill;
// then there is no match on show to paint.
void HighlightMatch() {
    const SearchState& m = memory;
    const ViewerState& s = State();
    if (m.MatchRow < 1 || m.MatchRow > s.Height) return;
    const int row = s.OriginRow + m.MatchRow;
    const int first = std::max(s.OriginColumn + m.MatchWindowColumn, s.OriginColumn + 1);
    const int last =
        std::min(s.OriginColumn + m.MatchWindowColumn + static_cast<int>(m.SearchText.size()) - 1,
                 s.OriginColumn + s.Width);
    if (first > last) return;
    support::ScreenPaint(static_cast<std::int16_t>(row), static_cast<std::int16_t>(first),
                         static_cast<std::int16_t>(row), static_cast<std::int16_t>(last),
                         kSearchBoxColor);
}

void ShowMatch() {
    SearchState& m = memory;
    ViewerState& s = State();
    m.SearchFound = -1;
    BringSearchLineIntoWindow();
    m.MatchRow = static_cast<std::int16_t>(m.SearchLine - TopLine(State()) + 1);
    FitMatchIntoColumns();
    RepaintWindow();
    s.Color = -1;  // the key loop's next repaint writes characters only
    HighlightMatch();
    m.SearchWindowMark = s.NextLine;
}

}  // namespace

SearchState& SearchMemory() { return memory; }

void ResetSearchMemory() { memory = SearchState(); }

void RunSearch() {
    if (!PromptForSearchText()) return;
    BeginSearch();
    if (FindNextMatch()) {
        ShowMatch();
    } else {
        ShowMatchNotFound();
    }
}

}  // namespace viewer
