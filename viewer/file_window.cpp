// Reading the document into the window and keeping the line offset table. Entries of the
// table count file positions from 1, the file routines from 0: LineStartOffset turns one into
// the other.
#include "viewer/file_window.h"

#include <algorithm>
#include <cassert>
#include <utility>

#include "console/numbered_error.h"
#include "support/file_handle.h"
#include "support/string_helpers.h"
#include "viewer/line_preparation.h"
#include "viewer/viewer_state.h"

namespace viewer {
namespace {

bool AtEnd() { return support::FileAtEnd(State().FileHandle) != 0; }

// Reads the line at its recorded start into slot `slot`, records the next start, prepares it.
void ReadLineIntoSlot(std::int16_t slot, bool measure) {
    ViewerState& s = State();
    SeekLineStart(s.NextLine);
    s.FillSlot = slot;
    ReadWindowLine();
    RecordNextLineStart(s.NextLine);
    console::String& text = s.WindowLines[static_cast<std::size_t>(slot)];
    if (measure) {
        PrepareAndMeasure(text);
    } else {
        PrepareLine(text, s.Filter);
    }
    ++s.NextLine;
}

}  // namespace

std::int32_t LineStartOffset(std::int16_t line) {
    const ViewerState& s = State();
    assert(line >= 1 && line <= s.IndexCapacity &&
           static_cast<std::size_t>(line) < s.LineOffsetTable.size());
    const std::int32_t start = s.LineOffsetTable[static_cast<std::size_t>(line)];
    return start != 0 ? start - 1 : kPastAnyDocument;
}

void SeekLineStart(std::int16_t line) {
    support::FileSeek(State().FileHandle, LineStartOffset(line));
}

void MemoryGuard() {
    if (console::StringSpace::Free() < kMemoryGuardReserve) {
        support::SetFileError(console::err::kOutOfStringSpace);
        throw MemoryGuardExit{};
    }
}

console::String ReadWholeLine() {
    ViewerState& s = State();
    console::String result;
    s.LineBytesInFile = 0;
    do {
        MemoryGuard();
        console::String piece = support::FileReadBlock(s.FileHandle, s.ReadBuffer);
        s.LineBytesInFile += support::FileBytesTaken();
        if (result.empty()) {
            result = std::move(piece);
        } else {
            result += piece;  // past 32,767 characters this throws std::length_error
        }
    } while (support::FileErrorCode() == console::err::kLineGoesOn);
    return result;
}

void ReadWindowLine() {
    ViewerState& s = State();
    console::String& slot = s.WindowLines.at(static_cast<std::size_t>(s.FillSlot));
    slot = console::String();  // its string space is free again before the pieces are read
    slot = ReadWholeLine();
    s.IndexedLines = support::MaxInt(s.IndexedLines, s.FillSlot);
}

void RecordNextLineStart(std::int16_t line) {
    ViewerState& s = State();
    // Only the lines before the table's last entry are read in file order.
    assert(line >= 1 && line < s.IndexCapacity &&
           static_cast<std::size_t>(line) + 1 < s.LineOffsetTable.size());
    std::size_t k = static_cast<std::size_t>(line);
    s.LineOffsetTable[k + 1] = s.LineOffsetTable[k] + s.LineBytesInFile;
}

void PrepareAndMeasure(console::String& line) {
    ViewerState& s = State();
    PrepareLine(line, s.Filter);
    s.LongestLine = support::MaxInt(s.LongestLine, support::StringLength(line));
}

std::int16_t TopLine(const ViewerState& s) {
    return support::MaxInt(static_cast<std::int16_t>(s.NextLine - s.Height), 1);
}

// The loop makes no end test before a read: the read that meets the end gives an empty line
// with kInputPastEnd, which is stored and counted like any line before the failure stops the loop.
void LoadFirstWindow() {
    ViewerState& s = State();
    s.LongestLine = 0;
    s.NextLine = 1;
    s.LineOffsetTable.at(1) = 1;
    while (s.NextLine <= s.Height && support::FileFailed() == 0) {
        s.FillSlot = s.NextLine;
        ReadWindowLine();
        RecordNextLineStart(s.NextLine);
        PrepareAndMeasure(s.WindowLines[static_cast<std::size_t>(s.NextLine)]);
        ++s.NextLine;
    }
    s.IndexedLines = s.NextLine;
}

// The end test is made at the start of the frontier line, wherever earlier keys left the
// file, so the index is complete exactly when the frontier has reached the end.
void IndexOneLine() {
    ViewerState& s = State();
    if (s.IndexCapacity > s.IndexedLines) {
        SeekLineStart(s.IndexedLines);
        if (!AtEnd()) {
            s.IndexLine = ReadWholeLine();
            RecordNextLineStart(s.IndexedLines);
            PrepareAndMeasure(s.IndexLine);
            ++s.IndexedLines;
            return;
        }
    }
    s.IndexComplete = -1;
    SeekLineStart(s.NextLine);
}

// The first test of the first pass looks at the position that the previous operation left;
// every later one at the start of line NextLine. The second pass, which shows the last page,
// makes no end test and leaves LongestLine alone.
void FillPage() {
    ViewerState& s = State();
    for (std::int16_t r = 1; r <= s.Height; ++r) {
        if (s.IndexCapacity > s.NextLine && !AtEnd()) ReadLineIntoSlot(r, true);
    }
    if (s.NextLine >= s.IndexCapacity || AtEnd()) {
        // A window that ended before it held Height lines (its first fill stopped at a failed
        // read) starts its last page at line 1, never before it.
        s.NextLine = std::max<std::int16_t>(static_cast<std::int16_t>(s.NextLine - s.Height), 1);
        for (std::int16_t r = 1; r <= s.Height; ++r) ReadLineIntoSlot(r, false);
    }
}

}  // namespace viewer
