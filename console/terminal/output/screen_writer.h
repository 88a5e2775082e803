// Composes the bytes that bring the terminal from what it shows to the next frame: the cheapest
// cursor motions the terminal offers (cursor_motion.h), erasures for runs of blanks, one-row
// moves of a band of rows (row_moves.h), and the cells themselves as their glyphs
// (glyph_table.h). It keeps what it has made of the terminal's state from one frame to the
// next: where the cursor is, the look that is on and whether the line-drawing set is.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/terminal/common/terminal_capabilities.h"
#include "console/terminal/output/attributes.h"
#include "console/terminal/output/cursor_motion.h"
#include "console/terminal/output/glyph_table.h"
#include "console/terminal/output/row_shift.h"
#include "console/terminal/output/terminal_looks.h"

namespace console {

class ScreenWriter {
 public:
    using RowFlags = std::array<bool, kScreenRows>;
    // Where each terminal row's cells are found: the 80 cells that the row shows.
    using RowCells = std::array<const Cell*, kScreenRows>;

    // `unicode`: the cells go out as UTF-8; otherwise through the line-drawing set (smacs,
    // rmacs, acsc) where it holds the glyph, and as ASCII.
    ScreenWriter(TerminalControls controls, ColorMode colors, bool unicode);

    void SetTerminalSize(int rows, int columns);
    // The terminal can be painted with this writer: it can address the cursor and clear.
    bool CanPaint() const;
    bool CanMoveRows(const RowShift& shift) const;
    // Writing the terminal's last column wraps at once (am without xenl): in its bottom row
    // that scrolls the whole screen.
    bool LastColumnScrolls() const { return controls_.AutoMargins && !controls_.PendingWrap; }

    // Starts a frame from where the last one left the terminal.
    void Begin();
    // Nothing is known of the terminal's cursor, look or character set (it was given back, or
    // another program wrote to it).
    void Forget();
    // Blanks the whole terminal; the cursor goes home. True when the blanks are in the
    // terminal's own colours, false when in whatever colours were on; `ownColors` asks for
    // the terminal's own colours whatever follows.
    bool ClearAll(bool ownColors = false);
    // The cell every cell holds after a clear in the terminal's own colours when it is one the
    // screen can have: in monochrome mode a blank in the look of light grey on black.
    std::optional<Cell> ClearedCell() const;
    // Moves the band by one row; the incoming row is left to be written.
    void MoveRows(const RowShift& shift);
    // Sends every cell of the first `rows` rows that differs from `shown` or lies in a row
    // flagged unknown, beginning with row `firstRow`.
    void WriteCells(const RowCells& shown, const RowFlags& unknown, const ScreenCells& wanted,
                    int rows, int firstRow);
    void MoveTo(int row, int column);
    // Text in the terminal's own look from row, column (from 0) on, for the notice.
    void WritePlainText(int row, int column, std::string_view text);
    // The frame's bytes, until the next frame begins.
    std::string_view Composed() const { return out_; }

 private:
    CursorPlace Cursor() const { return {cursorKnown_, cursorRow_, cursorColumn_}; }
    // `lastLeftOut`: the row's last cell is written apart (see WriteLastCellByInsertion).
    void WriteRow(const Cell* shown, bool unknown, const ScreenCells& wanted, int row,
                  bool lastLeftOut);
    bool EraseRun(const ScreenCells& wanted, const std::array<bool, kScreenColumns>& needed,
                  int row, int& column);
    std::size_t GapBytes(const ScreenCells& wanted, int row, int from, int to);
    CellLook LookOfAttribute(std::uint8_t attribute);
    void WriteCell(Cell cell, int row, int column);
    bool Clearable(Cell cell) const;
    void SetLook(const CellLook& look);
    void UseLineDrawing(bool on);
    void WriteLastCellByInsertion(const ScreenCells& wanted, int row);
    bool CanInsert() const;
    void PrepareMove();
    bool LastCellUnsafe(const RowCells& shown, const RowFlags& unknown, const ScreenCells& wanted,
                        int rows) const;

    enum class CharacterSet { Unknown, Normal, LineDrawing };

    TerminalControls controls_;
    ColorMode colors_;
    LookWriter looks_;
    CharacterSet characterSet_ = CharacterSet::Unknown;
    GlyphTable glyphs_{};
    std::uint8_t lastAttribute_ = 0;
    std::optional<CellLook> lastLook_;
    int terminalRows_ = kScreenRows;
    int terminalColumns_ = kScreenColumns;
    std::string out_;
    bool cursorKnown_ = false;
    int cursorRow_ = 0;
    int cursorColumn_ = 0;
    std::optional<CellLook> look_;  // the look the terminal has; nothing when not known
    // The attribute whose look look_ is, where a cell set it: the next cell of the same
    // attribute needs no look.
    std::optional<std::uint8_t> lookAttribute_;
};

}  // namespace console
