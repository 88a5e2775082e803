#include "viewer/key_loop.h"

#include <cstdint>

#include "console/console.h"
#include "console/numbered_error.h"
#include "printing/print_menu.h"
#include "support/file_handle.h"
#include "support/string_helpers.h"
#include "support/text_screen.h"
#include "viewer/file_window.h"
#include "viewer/search.h"
#include "viewer/viewer_state.h"
#include "viewer/window_frame.h"

namespace viewer {
namespace {

constexpr char kEscape = 27;
// Ctrl+L: the one single-character key besides P and Escape that is not ignored. Other
// processes may write to the terminal behind the viewer's back (a talk request, a background
// job); this key sends the whole screen again from its cells, without touching the window.
constexpr char kCtrlL = 12;

// Whether a byte follows the recorded start of line NextLine (the file is left there).
bool TextFollowsWindow() {
    SeekLineStart(State().NextLine);
    return support::FileAtEnd(State().FileHandle) == 0;
}

void Repaint() {
    ViewerState& s = State();
    console::Current().Locate(s.OriginRow + 1, s.OriginColumn + 1);
    support::ScreenPrintLines(s.WindowLines, 1, s.Height, s.LeftColumn, s.Width, s.Color);
}

// Reads consecutive lines from the current file position into rows 1 to Height, stopping at
// the end of the file; the rows after a stop keep what they held.
void FillRowsInFileOrder() {
    ViewerState& s = State();
    for (int row = 1; row <= s.Height; ++row) {
        if (support::FileAtEnd(s.FileHandle) != 0) break;
        s.FillSlot = static_cast<std::int16_t>(row);
        ReadWindowLine();
        PrepareAndMeasure(s.WindowLines[static_cast<std::size_t>(row)]);
    }
}

void ScrollUpOneLine() {
    ViewerState& s = State();
    if (!(s.NextLine < s.IndexCapacity && TextFollowsWindow())) return;
    support::ArrayScrollUp(s.WindowLines, 1, s.Height - 1);
    SeekLineStart(s.NextLine);
    s.IndexedLines = support::MaxInt(s.IndexedLines, s.NextLine);
    s.FillSlot = s.Height;
    ReadWindowLine();
    RecordNextLineStart(s.NextLine);
    PrepareAndMeasure(s.WindowLines[static_cast<std::size_t>(s.Height)]);
    ++s.NextLine;
}

void ScrollDownOneLine() {
    ViewerState& s = State();
    if (TopLine(s) <= 1) return;
    --s.NextLine;
    SeekLineStart(TopLine(s));
    s.UpLine = support::FileReadBlock(s.FileHandle, s.ReadBuffer);
    while (support::FileErrorCode() == console::err::kLineGoesOn) {
        MemoryGuard();
        s.UpLine += support::FileReadBlock(s.FileHandle, s.ReadBuffer);
    }
    PrepareAndMeasure(s.UpLine);
    if (s.Height > 1) {
        support::ArrayScrollDown(s.WindowLines, 1, s.UpLine, s.Height - 1);
    } else {
        // A window of one row has nothing to rotate: the line above simply takes its place.
        std::swap(s.WindowLines[1], s.UpLine);
    }
}

void PageBack() {
    ViewerState& s = State();
    s.NextLine = static_cast<std::int16_t>(s.NextLine - s.Height);
    // A page back from the first page, or from less than a page below it, shows the first.
    if (s.NextLine <= s.Height) s.NextLine = static_cast<std::int16_t>(s.Height + 1);
    SeekLineStart(TopLine(s));
    FillRowsInFileOrder();
}

void FirstPage() {
    ViewerState& s = State();
    s.NextLine = static_cast<std::int16_t>(s.Height + 1);
    support::FileSeek(s.FileHandle, 0);
    FillRowsInFileOrder();
    s.LeftColumn = 1;
}

void LastPage() {
    ViewerState& s = State();
    // The whole document is indexed before the window changes; nothing is drawn meanwhile.
    while (s.IndexComplete == 0) IndexOneLine();
    s.NextLine = support::MaxInt(static_cast<std::int16_t>(s.IndexedLines - s.Height), 1);
    for (int row = 1; row <= s.Height; ++row) {
        SeekLineStart(s.NextLine);
        s.FillSlot = static_cast<std::int16_t>(row);
        ReadWindowLine();
        PrepareAndMeasure(s.WindowLines[static_cast<std::size_t>(row)]);
        ++s.NextLine;
    }
}

// The next key: while the index is incomplete every poll also indexes one line; once it is
// complete the wait blocks until a key comes.
void ReadKey() {
    ViewerState& s = State();
    console::Console& con = console::Current();
    if (s.IndexComplete == 0) {
        IndexOneLine();
        s.KeyPressed = console::ToString(con.Inkey());
    } else {
        s.KeyPressed = console::ToString(con.WaitKey());
    }
}

void PrintAt(int row, int column, char character, std::int16_t attribute) {
    console::Current().Locate(row, column);
    support::ScreenPrint({&character, 1}, attribute);
}

}  // namespace

void CarryOutKey(int keyCode) {
    ViewerState& s = State();
    switch (keyCode) {
        case console::scan::kDown:
            ScrollUpOneLine();
            break;
        case console::scan::kPgDn:
            if (TextFollowsWindow()) FillPage();
            break;
        case console::scan::kUp:
            ScrollDownOneLine();
            break;
        case console::scan::kPgUp:
            PageBack();
            break;
        case console::scan::kLeft:
            if (s.LeftColumn > 1) --s.LeftColumn;
            break;
        case console::scan::kRight:
            // A line of 32,767 characters, the longest a string holds, would take the column
            // one past what 16 bits hold; the shift stops at its last character instead.
            if (s.LongestLine >= s.LeftColumn && s.LeftColumn < INT16_MAX) ++s.LeftColumn;
            break;
        case console::scan::kHome:
            FirstPage();
            break;
        case console::scan::kEnd:
            LastPage();
            break;
        case console::scan::kCtrlLeft:
            s.LeftColumn = 1;
            break;
        case console::scan::kF3:
            RunSearch();
            break;
        default:
            break;
    }
}

void UpdateIndicators() {
    ViewerState& s = State();
    if (s.LeftColumn != s.HThumbColumn) {
        if (s.LongestLine > s.LeftColumn) {
            std::int32_t p = (std::int32_t{s.Width} - 2) * s.LeftColumn / s.LongestLine;
            PrintAt(s.BottomRow, s.OriginColumn + 2 + s.HThumbPos, kShade, s.BarColor);
            PrintAt(s.BottomRow, s.OriginColumn + 2 + p, kDiamond, s.BarColor);
            s.HThumbPos = static_cast<std::int16_t>(p);
        }
        s.HThumbColumn = s.LeftColumn;
    }
    // A window of one or two rows has no bar between its arrows, only the border.
    if (s.NextLine > s.Height && s.Height > 2 && s.IndexedLines > 0) {
        std::int32_t q = std::int32_t{TopLine(s)} * (s.Height - 2) / s.IndexedLines;
        if (s.IndexComplete != 0 && q != s.VThumbPos) {
            const int column = s.OriginColumn + s.Width + 1;
            PrintAt(s.OriginRow + 2 + s.VThumbPos, column, kShade, s.BarColor);
            PrintAt(s.OriginRow + 2 + q, column, kDiamond, s.BarColor);
            s.VThumbPos = static_cast<std::int16_t>(q);
        }
    }
}

LoopEnd RunKeyLoop() {
    ViewerState& s = State();
    for (;;) {
        Repaint();
        s.Color = s.SavedColor;
        for (;;) {
            ReadKey();
            if (!s.KeyPressed.empty() && (s.KeyPressed[0] == 'P' || s.KeyPressed[0] == 'p')) {
                printing::PrintMenu();
                return LoopEnd::Restart;
            }
            if (s.KeyPressed.size() == 1 && s.KeyPressed[0] == kCtrlL) {
                console::Current().RepaintDisplay();
                continue;
            }
            if (s.KeyPressed.size() >= 2 || s.KeyPressed == "\x1b") break;
        }
        CarryOutKey(static_cast<unsigned char>(s.KeyPressed.back()));
        UpdateIndicators();
        if (s.KeyPressed.size() == 1 && s.KeyPressed[0] == kEscape) return LoopEnd::Escape;
    }
}

}  // namespace viewer
