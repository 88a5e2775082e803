// The file window: the viewer holds only the lines on show (WindowLines) and the start
// positions of the lines met so far (LineOffsetTable, 700 entries), and reads any other line
// from the file at its recorded start. Lines arrive in pieces of at most 82 bytes (the length
// of ReadBuffer) through FileReadBlock. All routines work on State() with the document open on
// FileHandle; the file position is shared by all readers.
//
// Line k is read in file order only while k < IndexCapacity, because reading it records the
// start of line k + 1: lines 1 to 699 can be shown, indexed and searched.
#pragma once

#include <cstdint>
#include <limits>

#include "console/string_space.h"

namespace viewer {

struct ViewerState;

constexpr std::int16_t kIndexCapacity = 700;
constexpr std::int16_t kReadBufferLength = 82;
// Below this much free string space no further piece of a line is read.
constexpr std::int32_t kMemoryGuardReserve = 2048;
// A file position beyond the end of every document the viewer can read.
constexpr std::int32_t kPastAnyDocument = std::numeric_limits<std::int32_t>::max();

// Thrown by MemoryGuard to leave ViewDocument at once, from whatever routine or key is
// running, with file error kOutOfStringSpace set; nothing is restored or closed on the way. It is
// no std::exception and no NumberedError on purpose: no error trap may take it for an error. Only
// ViewDocument catches it, and then returns.
struct MemoryGuardExit {};

// The memory guard, applied before every piece of a line is read, here and by the keys and
// the search that read pieces themselves: with less than 2048 bytes of free string space it
// sets file error kOutOfStringSpace and throws MemoryGuardExit.
void MemoryGuard();

// Where line `line` (1 to IndexCapacity) starts, as a file offset counted from 0: its entry in
// LineOffsetTable, which counts from 1, less one. A start never recorded (entry 0) lies past
// the end of any document, so that nothing is read there: a window on lines past the end of a
// short document (End, Home and PgUp put one on lines 1 to Height) shows them empty.
std::int32_t LineStartOffset(std::int16_t line);
// Moves the file to LineStartOffset(line).
void SeekLineStart(std::int16_t line);

// The line that starts at the current file position, joined from its pieces, with the memory
// guard before each. The file is left at the start of the following line (or at the end).
// Sets LineBytesInFile.
console::String ReadWholeLine();
// WindowLines(FillSlot) = ReadWholeLine; IndexedLines = MaxInt(IndexedLines, FillSlot). The
// line is neither prepared nor its end recorded: the caller does both.
void ReadWindowLine();
// LineOffsetTable(line + 1) = LineOffsetTable(line) + LineBytesInFile: records where the line
// after `line` starts, the byte after its line end (CR LF, a lone CR or an LF), once `line`
// has just been read by ReadWholeLine or ReadWindowLine. Every reader in file order records
// through it, so that reading in file order and reading from the table always give the same
// next line. line is 1 to IndexCapacity - 1.
void RecordNextLineStart(std::int16_t line);
// The window's top line: the first line it shows, NextLine - Height, or 1 while the window
// reaches past the end of a document shorter than itself.
std::int16_t TopLine(const ViewerState& s);
// Prepares a line with the viewer's Filter and raises LongestLine to its length.
void PrepareAndMeasure(console::String& line);

// Fills the window from the start of the document; once per opening, right after FileOpen
// succeeded, with WindowLines (0 to Height) and LineOffsetTable (0 to IndexCapacity)
// allocated.
void LoadFirstWindow();
// One step of the background indexer: records the start of line IndexedLines + 1, or, when
// nothing follows the frontier or the table is full, sets IndexComplete and moves the file
// back to the start of line NextLine.
void IndexOneLine();
// Fills the window with the page from line NextLine on; where the document (or line 699) ends
// first, with the last page instead, its last line on the bottom row.
void FillPage();

}  // namespace viewer
