// Direct text-screen output: the program's own routines that put characters and colours into
// the console's 80 x 25 cell buffer without the console's character output. They write at
// the console's cursor but never move it, never scroll and check no position: a cell outside
// the buffer is simply not touched, and no routine reads past a string or a caller's array.
//
// Positions are rows and columns counted from 1; rectangles are top, left, bottom, right, all
// inclusive. Arguments are the program's 16-bit integers. Only the low 8 bits of an attribute
// count, and for the text-writing routines the attribute 255 (also -1) keeps each cell's colour.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "console/string_space.h"
#include "console/text_screen.h"

namespace support {

// The detected display, found once by VideoInit and kept for the rest of the run.
struct VideoState {
    std::uint16_t Segment = 0;      // text buffer: 0 before detection, 0xB800 colour, 0xB000 mono
    std::int16_t AdapterCode = 0;   // 0 before detection, then 1 to 11 (1 and 2: monochrome)
    std::uint16_t RetracePort = 0;  // 0: cells are accessed directly (always so on a terminal)
};

constexpr std::uint16_t kColorSegment = 0xB800;
constexpr std::uint16_t kMonochromeSegment = 0xB000;
constexpr std::int16_t kKeepAttribute = 255;

const VideoState& CurrentVideoState();
// Back to the undetected state, so that a test starts as the program does.
void ResetVideoState();
// Takes the console's answer as the adapter code; returns at once once a code is known.
void VideoInit();
// The detected adapter code, 0 before VideoInit.
std::int16_t AdapterCode();

// Cell access by cell number from 0, (row - 1) * columns + (column - 1). A cell outside the
// buffer reads as 0 and is not written.
enum class CellByte { Character, Attribute };
enum class CopyOrder { Ascending, Descending };

std::uint8_t CellReadByte(int cell, CellByte part);
console::Cell CellReadWord(int cell);
void CellWriteByte(int cell, CellByte part, std::uint8_t value);
void CellWriteWord(int cell, console::Cell value);
// Copies n cells from `from` on to `to` on, one at a time. Descending order (last cell first)
// is for a shift towards higher cells, where the runs overlap. A source cell outside the
// buffer is not copied. n < 1 copies nothing.
void CellCopy(int from, int to, int n, CopyOrder order);
// Writes value into the n cells from `first` on; n < 1 writes nothing.
void CellFill(int first, console::Cell value, int n);

// Writes rowCount (taken modulo 256) rows of exactly `width` cells from the cursor down: row k
// shows lines[first + k] from character position firstChar (from 1) on, blanks where the
// string has no such position. A row longer than the rest of the screen row goes on at the
// start of the next one. Rows whose string lies past the end of `lines` are not written.
void ScreenPrintLines(std::span<const console::String> lines, std::size_t first,
                      std::int16_t rowCount, std::int16_t firstChar, std::int16_t width,
                      std::int16_t attribute);
// Writes text into consecutive cells from the cursor on, past a row's end into the next rows.
void ScreenPrint(std::string_view text, std::int16_t attribute);

// (bottom - top + 1) x (right - left + 1), each factor modulo 256, the product in 16 bits.
// The rectangle routines below visit exactly this many cells, row by row from the top.
std::int16_t RegionCellCount(std::int16_t top, std::int16_t left, std::int16_t bottom,
                             std::int16_t right);

// A frame on the rectangle's outermost cells; the inside is left alone. Styles 1 to 4 are
// single, double, double across and double down; any other style draws its low byte all round.
void ScreenBox(std::int16_t top, std::int16_t left, std::int16_t bottom, std::int16_t right,
               std::int16_t style, std::int16_t attribute);
// Blanks in the attribute (with 255: blanks that keep their colours).
void ScreenClear(std::int16_t top, std::int16_t left, std::int16_t bottom, std::int16_t right,
                 std::int16_t attribute);
// Gives every cell the attribute and keeps the characters; 255 is written as an attribute.
// ScreenPaint works in the active display page, ScreenPaintPageZero always in page 0; the
// screen has the one page 0, so the two paint the same cells.
void ScreenPaint(std::int16_t top, std::int16_t left, std::int16_t bottom, std::int16_t right,
                 std::int16_t attribute);
void ScreenPaintPageZero(std::int16_t top, std::int16_t left, std::int16_t bottom,
                         std::int16_t right, std::int16_t attribute);

// Copies the rectangle's cells, each as character + 256 x attribute, into buffer[first] on;
// elements past the end of the buffer are not written.
void ScreenSave(std::int16_t top, std::int16_t left, std::int16_t bottom, std::int16_t right,
                std::span<std::int16_t> buffer, std::size_t first);
// The reverse copy, laid out by this rectangle's own width; cells whose element lies past the
// end of the buffer stay as they are.
void ScreenRestore(std::int16_t top, std::int16_t left, std::int16_t bottom, std::int16_t right,
                   std::span<const std::int16_t> buffer, std::size_t first);

// Attribute from a foreground 0 to 31 (16 to 31 blinking) and a background 0 to 7, and back.
std::int16_t JoinColor(std::int16_t foreground, std::int16_t background);
void SplitColor(std::int16_t attribute, std::int16_t& foreground, std::int16_t& background);

}  // namespace support
