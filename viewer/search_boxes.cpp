// The prompt and message boxes of the search, drawn with the text-screen primitives in colour
// 112 with a drop shadow in colour 8 one column wider and one row lower than the box.
#include "viewer/search_boxes.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "support/field_editor.h"
#include "support/text_screen.h"
#include "viewer/search.h"

namespace viewer {
namespace {

constexpr std::int16_t kSingleLine = 1;
constexpr std::int16_t kDoubleLine = 2;
constexpr std::int16_t kEnter = 13;
constexpr std::int16_t kEscape = 27;
constexpr std::int16_t kLastColumn = 80;
constexpr std::size_t kFirstSaveElement = 1;

// Rows 4 to 9 hold 480 cells, saved from element 1 of a buffer with elements 0 to 560.
constexpr std::int16_t kPromptTop = 4, kPromptBottom = 9;
constexpr std::size_t kPromptSaveElements = 561;
// Rows 4 to 7 hold 320 cells, saved from element 1 of a buffer with elements 0 to 400.
constexpr std::int16_t kMessageTop = 4, kMessageBottom = 7;
constexpr std::size_t kMessageSaveElements = 401;

constexpr std::int16_t kFieldRow = 6, kFieldColumn = 32;

void SaveRows(std::int16_t top, std::int16_t bottom, std::size_t elements) {
    std::vector<std::int16_t>& save = SearchMemory().SearchSave;
    save.assign(elements, 0);
    support::ScreenSave(top, 1, bottom, kLastColumn, save, kFirstSaveElement);
}

// Puts the saved rows back and releases the buffer.
void RestoreRows(std::int16_t top, std::int16_t bottom) {
    std::vector<std::int16_t>& save = SearchMemory().SearchSave;
    support::ScreenRestore(top, 1, bottom, kLastColumn, save, kFirstSaveElement);
    std::vector<std::int16_t>().swap(save);
}

void PrintAt(int row, int column, std::string_view text) {
    console::Current().Locate(row, column);
    support::ScreenPrint(text, kSearchBoxColor);
}

void DrawPrompt() {
    support::ScreenClear(4, 10, 8, 70, kSearchBoxColor);
    support::ScreenBox(4, 10, 8, 70, kDoubleLine, kSearchBoxColor);
    support::ScreenPaint(5, 71, 8, 72, kShadowColor);
    support::ScreenPaint(9, 12, 9, 72, kShadowColor);
    support::ScreenBox(5, 31, 7, 69, kSingleLine, kSearchBoxColor);  // the input field's frame
    PrintAt(6, 11, " Enter Search Text: ");
}

// 37 blanks with the last search text set in from the left.
console::String FieldWithLastText() {
    const console::String& last = SearchMemory().SearchText;
    console::String field(kSearchFieldLength, ' ');
    std::copy_n(last.begin(), std::min(last.size(), field.size()), field.begin());
    return field;
}

// The field editor is called again with its own exit code as the mode until Enter or Escape:
// after Control-A or Control-B that continues the same edit, after any other key it starts a
// new edit of what the field holds now.
void EditUntilEnterOrEscape() {
    SearchState& m = SearchMemory();
    do {
        support::EditField(m.SearchField, m.SearchLength, m.SearchExitKey, 0, 0, kSearchBoxColor,
                           kSearchBoxColor, kFieldRow, kFieldColumn);
    } while (m.SearchExitKey != kEnter && m.SearchExitKey != kEscape);
}

}  // namespace

bool PromptForSearchText() {
    SaveRows(kPromptTop, kPromptBottom, kPromptSaveElements);
    DrawPrompt();
    SearchState& m = SearchMemory();
    m.SearchField = FieldWithLastText();
    EditUntilEnterOrEscape();
    RestoreRows(kPromptTop, kPromptBottom);
    return m.SearchExitKey != kEscape && m.SearchLength != 0;
}

void ShowMatchNotFound() {
    SaveRows(kMessageTop, kMessageBottom, kMessageSaveElements);
    support::ScreenClear(4, 30, 6, 49, kSearchBoxColor);
    support::ScreenBox(4, 30, 6, 49, kDoubleLine, kSearchBoxColor);
    PrintAt(5, 32, "Match not found!");
    support::ScreenPaint(5, 50, 6, 51, kShadowColor);
    support::ScreenPaint(7, 32, 7, 51, kShadowColor);
    console::Current().WaitKey();
    RestoreRows(kMessageTop, kMessageBottom);
}

}  // namespace viewer
