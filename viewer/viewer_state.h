// The document viewer's state: one record for the whole run of the program, zeroed at start
// (numbers 0, strings empty, arrays not allocated), kept between calls of ViewDocument and
// across the viewer's restart after printing. The viewer's routines take no arguments and work
// on State().
#pragma once

#include <cstdint>
#include <vector>

#include "console/string_space.h"

namespace viewer {

struct ViewerState {
    // Slots 1 to Height hold the prepared lines on text rows 1 to Height; slot 0 is not used.
    std::vector<console::String> WindowLines;
    // Entries 1 to IndexCapacity: the position, counted from 1, of the first byte of document
    // line k (entry 1 is 1); 0 where not yet known. Element 0 is not used.
    std::vector<std::int32_t> LineOffsetTable;
    std::int16_t IndexCapacity = 0;  // 700 once a document is open
    std::int16_t IndexedLines = 0;   // highest line whose entry is known: the index's frontier
    std::int16_t IndexComplete = 0;  // -1 once the frontier met the end or the capacity
    std::int16_t NextLine = 0;       // the document line just below the window
    std::int16_t LongestLine = 0;    // greatest length of a prepared line measured so far
    std::int16_t LeftColumn = 0;     // character (from 1) in the window's first text column
    std::int16_t VThumbPos = 0;      // right-bar diamond, counted from text row 2
    std::int16_t HThumbColumn = 0;   // bottom-bar diamond state of the key loop
    std::int16_t HThumbPos = 0;
    std::int16_t FileHandle = 0;
    console::String ReadBuffer;  // 82 blanks: its length is the size of each read
    std::int16_t OriginRow = 0;  // the frame's top-left corner on the screen, from 1
    std::int16_t OriginColumn = 0;
    std::int16_t BottomRow = 0;  // the bottom border, which carries the horizontal bar
    std::int16_t BarColor = 0;
    std::int16_t SavedColor = 0;
    // The cells under the frame, as ScreenSave keeps them, in elements 1 to cells.
    std::vector<std::int16_t> SavedScreen;
    console::String TopBorder;
    console::String StatusLine;
    console::String UpLine;
    console::String KeyPressed;
    // The file window's own fields.
    std::int16_t FillSlot = 0;  // the slot that ReadWindowLine fills
    console::String IndexLine;  // the line the indexer read last, prepared
    // Bytes that the last ReadWholeLine took from the file: the line's characters, every
    // Ctrl-Z that the block reads dropped, and its line end (two bytes for CR LF, one for a
    // lone CR or an LF, none at the end of the file). A line may hold 32,767 characters and
    // still have dropped some, hence 32 bits.
    std::int32_t LineBytesInFile = 0;

    // The arguments of the ViewDocument call in progress, under their own names: the viewer's
    // routines read them here. ViewArguments puts them in place for the length of a call.
    console::String FileName;
    std::int16_t Width = 0;
    std::int16_t Height = 0;
    std::int16_t Color = 0;
    std::int16_t Filter = 0;
    std::int16_t Action = 0;
};

// The one instance.
ViewerState& State();
// Back to the state of program start, for tests.
void ResetViewerState();

// Binds the caller's arguments of ViewDocument to the state for the length of one call: they
// are taken in on construction, and what the viewer made of FileName, Color and Action goes
// back to the caller's variables on every way out of the call, an exception included.
class ViewArguments {
 public:
    ViewArguments(console::String& FileName, std::int16_t& Width, std::int16_t& Height,
                  std::int16_t& Color, std::int16_t& Filter, std::int16_t& Action);
    ~ViewArguments();
    ViewArguments(const ViewArguments&) = delete;
    ViewArguments& operator=(const ViewArguments&) = delete;

 private:
    console::String& fileName_;
    std::int16_t& color_;
    std::int16_t& action_;
};

}  // namespace viewer
