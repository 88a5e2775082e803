/*
 * Saves the screen area the viewer will cover, draws the frame there and puts the area back at the
 * end. The functions pass nothing to each other but work on the shared state record, so their
 * order matters. InitialiseWindow fixes the origin, colours and title that DrawFrame prints, and
 * makes the tables and trimmed name that OpenDocument relies on. CloseWindow undoes this from the
 * saved cells.
 */
#include "viewer/window_frame.h"

#include <algorithm>
#include <string_view>

#include "console/console.h"
#include "console/string_services.h"
#include "support/file_handle.h"
#include "support/text_screen.h"
#include "viewer/file_window.h"
#include "viewer/viewer_state.h"

namespace viewer {
namespace {

constexpr std::string_view kKeyHelp =
    "       Use Arrow keys, PgUp, PgDn, Home, keys. Escape to end, P to print";
constexpr std::size_t kStatusLineLength = 79;
constexpr std::string_view kSearchTag = "[F3-Search]";

// Code page 437 characters of the frame.
constexpr char kDoubleHorizontal = '\xCD';
constexpr char kDoubleVertical = '\xBA';
constexpr char kTopLeft = '\xC9';
constexpr char kTopRight = '\xBB';
constexpr char kBottomLeft = '\xC8';
constexpr char kBottomRight = '\xBC';
constexpr char kArrowUp = '\x18';
constexpr char kArrowDown = '\x19';
constexpr char kArrowRight = '\x1A';
constexpr char kArrowLeft = '\x1B';

// The borders lie outside the text area: with OriginRow 3 and Height 10, text takes rows 4 to 13
// and the bottom border row 14.
std::int16_t FrameBottom(const ViewerState& s) {
    return static_cast<std::int16_t>(s.OriginRow + s.Height + 1);
}
std::int16_t FrameRight(const ViewerState& s) {
    return static_cast<std::int16_t>(s.OriginColumn + s.Width + 1);
}

// A handle of 5 or more is a document the viewer opened; 0 to 4 are the standard devices,
// and the state holds 0 before the first opening and -1 after a close.
bool DocumentHeldOpen(const ViewerState& s) { return s.FileHandle > 4; }

// For an empty or all-blank name, first ends up no lower than last, so the result is an empty
// string.
console::String TrimmedUpperCase(const console::String& name) {
    auto blank = [](char c) { return c == ' '; };
    auto first = std::find_if_not(name.begin(), name.end(), blank);
    auto last = std::find_if_not(name.rbegin(), name.rend(), blank).base();
    console::String trimmed = first < last ? console::String(first, last) : console::String();
    console::UpperCaseInPlace(trimmed);
    return trimmed;
}

// Overwrites characters of `line` from position `at` (from 1) on, never past its end.
void SetInto(console::String& line, int at, std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::size_t index = static_cast<std::size_t>(at - 1) + i;
        if (at >= 1 && index < line.size()) line[index] = text[i];
    }
}

// The name tag is centred and dropped if the border is too short. With Width 40 and a 12-character
// name the border has 42 characters; the tag starts at (42 - 12 - 4) / 2 = 13 and fills 13 to 28.
// The search tag fills 3 to 13, so it covers the opening bracket.
console::String BuildTopBorder(const ViewerState& s) {
    console::String border(static_cast<std::size_t>(s.Width) + 2, kDoubleHorizontal);
    border.front() = kTopLeft;
    border.back() = kTopRight;
    const int length = static_cast<int>(border.size());
    const int nameLength = static_cast<int>(s.FileName.size());
    if (nameLength + 6 < length) {
        console::String tag = console::ToString("[ ");
        tag += s.FileName;
        tag += " ]";
        SetInto(border, (length - nameLength - 4) / 2, tag);
    }
    // Where the two overlap, the search tag wins.
    if (nameLength + 17 < length) SetInto(border, 3, kSearchTag);
    return border;
}

void PrintAt(int row, int column, std::string_view text, std::int16_t attribute) {
    console::Current().Locate(row, column);
    support::ScreenPrint(text, attribute);
}

}  // namespace

void ShowKeyHelpLine() {
    ViewerState& s = State();
    s.StatusLine = console::String(kStatusLineLength, ' ');
    SetInto(s.StatusLine, 1, kKeyHelp);
    console::Console& con = console::Current();
    con.SetColor(15, 1);
    con.Locate(25, 1);
    con.Print(s.StatusLine);
    con.Locate(1, 1);
}

void InitialiseWindow() {
    ViewerState& s = State();
    console::Console& con = console::Current();
    s.LeftColumn = 1;
    s.VThumbPos = 0;
    s.IndexComplete = 0;
    s.HThumbColumn = 0;
    s.HThumbPos = 0;
    s.ReadBuffer = console::String(kReadBufferLength, ' ');
    s.WindowLines.assign(static_cast<std::size_t>(s.Height) + 1, console::String());
    s.IndexCapacity = kIndexCapacity;
    s.LineOffsetTable.assign(static_cast<std::size_t>(kIndexCapacity) + 1, 0);
    // The frame starts wherever the cursor stands on entry, so the position must be read before
    // anything moves it.
    s.OriginRow = static_cast<std::int16_t>(con.CursorRow());
    s.OriginColumn = static_cast<std::int16_t>(con.CursorColumn());
    con.ShowCursor(false);
    std::int16_t foreground = 0;
    std::int16_t background = 0;
    support::SplitColor(s.Color, foreground, background);
    // The bars use the window's two colours exchanged.
    s.BarColor = support::JoinColor(background, foreground);
    std::int16_t cells =
        support::RegionCellCount(s.OriginRow, s.OriginColumn, FrameBottom(s), FrameRight(s));
    // Cells are stored from element 1, so a count of 504 gives 506 elements, with one spare at
    // each end; a negative count counts as 0.
    s.SavedScreen.assign(static_cast<std::size_t>(std::max<int>(cells, 0)) + 2, 0);
    // Must precede ScreenClear, or the blanked area would be saved instead of what was there.
    support::ScreenSave(s.OriginRow, s.OriginColumn, FrameBottom(s), FrameRight(s), s.SavedScreen,
                        1);
    support::ScreenClear(s.OriginRow, s.OriginColumn, FrameBottom(s), FrameRight(s), s.Color);
    // Trimming comes before the border is built, because the title is centred by the name's
    // length.
    s.FileName = TrimmedUpperCase(s.FileName);
    s.TopBorder = BuildTopBorder(s);
}

void DrawFrame() {
    ViewerState& s = State();
    PrintAt(s.OriginRow, s.OriginColumn, s.TopBorder, s.Color);
    const char vertical[] = {kDoubleVertical};
    for (int r = 1; r <= s.Height; ++r) {
        PrintAt(s.OriginRow + r, s.OriginColumn, {vertical, 1}, s.Color);
        if (s.Height > 2) {
            // The arrows are tested before the diamond; Height 3 gives arrow, diamond, arrow and
            // no shade.
            char bar = r == 1 ? kArrowUp : r == s.Height ? kArrowDown : r == 2 ? kDiamond : kShade;
            PrintAt(s.OriginRow + r, FrameRight(s), {&bar, 1}, s.BarColor);
        } else {
            PrintAt(s.OriginRow + r, FrameRight(s), {vertical, 1}, s.Color);
        }
    }
    s.BottomRow = FrameBottom(s);
    console::String bottom;
    bottom += kBottomLeft;
    bottom += kArrowLeft;
    bottom += kDiamond;
    // Width 40 gives 37 shades and a line of 42 characters. The max stops a negative count from
    // becoming a huge unsigned one.
    bottom.append(static_cast<std::size_t>(std::max(s.Width - 3, 0)), kShade);
    bottom += kArrowRight;
    bottom += kBottomRight;
    PrintAt(s.BottomRow, s.OriginColumn, bottom, s.Color);
    // Repaints only the columns between the corners, which keep the window colour.
    support::ScreenPaintPageZero(s.BottomRow, static_cast<std::int16_t>(s.OriginColumn + 1),
                                 s.BottomRow, static_cast<std::int16_t>(s.OriginColumn + s.Width),
                                 s.BarColor);
    s.SavedColor = s.Color;
}

// The rectangle is worked out again from the current Width and Height, so they must equal those in
// force when the screen was saved.
void CloseWindow() {
    ViewerState& s = State();
    support::ScreenRestore(s.OriginRow, s.OriginColumn, FrameBottom(s), FrameRight(s),
                           s.SavedScreen, 1);
    s.LineOffsetTable = {};
    s.WindowLines = {};
    s.SavedScreen = {};
    s.TopBorder.clear();
    s.UpLine.clear();
    support::FileClose(s.FileHandle);
    // Makes DocumentHeldOpen false, so a later OpenDocument does not close this handle again.
    s.FileHandle = -1;
}

bool OpenDocument() {
    ViewerState& s = State();
    if (DocumentHeldOpen(s)) support::FileClose(s.FileHandle);
    support::FileOpen(s.FileName, s.FileHandle);
    // Nothing is undone on failure: the saved screen and tables stay until CloseWindow.
    if (support::FileFailed()) return false;
    LoadFirstWindow();
    return true;
}

}  // namespace viewer
