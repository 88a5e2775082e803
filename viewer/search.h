// The viewer's search (F3): a prompt box asks for a text of up to 37 characters, and the
// search looks for it line by line from the window's top line, ignoring the case of a to z and
// wrapping from the end of the document to line 1. A match brings its line into the window,
// shifts the text sideways when the match lies outside the visible columns and shows the
// matched characters in colour 112 until the next key; otherwise a box says so.
//
// The search remembers its text and where it stopped, for the whole run: across calls of
// ViewDocument and across the viewer's restart after printing. Enter on the unchanged text,
// with the window where the last match put it, finds the next occurrence.
#pragma once

#include <cstdint>
#include <vector>

#include "console/string_space.h"

namespace viewer {

constexpr std::int16_t kSearchFieldLength = 37;
constexpr std::int16_t kSearchBoxColor = 112;  // black on light grey: boxes and the highlight
constexpr std::int16_t kShadowColor = 8;       // dark grey on black: the boxes' drop shadows

struct SearchState {
    console::String SearchText;      // the text last searched for, in upper case, 0 to 37 bytes
    console::String SearchField;     // the prompt's edit buffer: 37 bytes while the prompt is open
    std::int16_t SearchLength = 0;   // the typed text's length without trailing blanks
    std::int16_t SearchExitKey = 0;  // the field editor's mode in and exit code out
    std::int16_t SearchWindowMark = 0;   // NextLine when the last match was shown; 0 before any
    std::int16_t SearchLine = 0;         // the document line being examined
    std::int16_t MatchColumn = 0;        // position (from 1) of the match in SearchLineText, or 0
    console::String SearchLineText;      // the examined line, upper-cased, then prepared
    std::int16_t SearchStartLine = 0;    // SearchLine when this search began
    std::int16_t SearchFound = 0;        // -1 once a match was found since the last fresh search
    std::int16_t SearchWrapped = 0;      // 1 once the search went from the end to line 1
    std::int16_t MatchRow = 0;           // window row (1 = top) of the match on show
    std::int16_t MatchWindowColumn = 0;  // window column (1 = first text column) of the match
    // The cells under a box while it is shown, character + 256 x attribute each, from element
    // 1 on: 0 to 560 for the prompt's six rows, 0 to 400 for the message's four. Empty between.
    std::vector<std::int16_t> SearchSave;
};

// The one instance, zeroed at program start.
SearchState& SearchMemory();
// Back to the state of program start, for tests.
void ResetSearchMemory();

// Asks for the text and searches for it, on State() with the document open. Returns to the key
// loop, which then updates the indicators and repaints the window; after a match Color is left
// at -1 so that this repaint writes characters only and the highlight stays. The memory guard
// may leave through MemoryGuardExit while lines are read.
void RunSearch();

}  // namespace viewer
