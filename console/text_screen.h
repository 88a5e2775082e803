// The emulated PC text screen: 25 rows of 80 cells, one display page, and its cursor.
// A cell is 16 bits: the code page 437 character in the low byte, the attribute in the high
// byte; cells lie row after row. The console's own output and the support library's screen
// primitives write into this one buffer; only the console's renderer turns it into terminal
// output.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace console {

constexpr int kScreenRows = 25;
constexpr int kScreenColumns = 80;
constexpr int kScreenCells = kScreenRows * kScreenColumns;

using Cell = std::uint16_t;

constexpr Cell MakeCell(std::uint8_t character, std::uint8_t attribute) {
    return static_cast<Cell>(character | (attribute << 8));
}
constexpr std::uint8_t CellCharacter(Cell cell) { return static_cast<std::uint8_t>(cell & 0xFF); }
constexpr std::uint8_t CellAttribute(Cell cell) { return static_cast<std::uint8_t>(cell >> 8); }

// Cursor shape as the PC gives it: the first and last scan line of the character cell that
// the cursor covers (0 to 7 on a colour display). A tall cursor (end - start >= 4) is a block,
// a short one an underline.
struct CursorShape {
    int StartLine = 6;
    int EndLine = 7;
    bool operator==(const CursorShape&) const = default;
};

class TextScreen {
 public:
    TextScreen();

    // Cell access by index from 0 (row - 1) * 80 + (column - 1). An index outside the screen
    // reads as 0 and a write there is dropped: the buffer is never left.
    Cell Read(int index) const;
    void Write(int index, Cell value);
    // Runs of cells from `index` on, the cells outside the buffer dropped: each written cell
    // takes `attribute`, or keeps its own where there is none. The characters of `text`, or
    // `count` times one character.
    void WriteCharacters(int index, std::string_view text, std::optional<std::uint8_t> attribute);
    void FillCharacters(int index, int count, std::uint8_t character,
                        std::optional<std::uint8_t> attribute);
    static int IndexOf(int row, int column) { return (row - 1) * kScreenColumns + (column - 1); }

    const std::array<Cell, kScreenCells>& Cells() const { return cells_; }
    int Columns() const { return kScreenColumns; }

    // Cursor row and column, both from 1.
    int CursorRow() const { return cursorRow_; }
    int CursorColumn() const { return cursorColumn_; }
    void SetCursor(int row, int column);
    bool CursorVisible() const { return cursorVisible_; }
    void SetCursorVisible(bool visible) { cursorVisible_ = visible; }
    CursorShape Shape() const { return shape_; }
    void SetShape(CursorShape shape) { shape_ = shape; }

    // Counts every change of a cell, so a renderer can tell whether anything is to be sent.
    std::uint64_t Changes() const { return changes_; }

    // Moves rows 2 to 25 up one row and blanks row 25 in the attribute.
    void ScrollUp(std::uint8_t attribute);
    void Fill(Cell value);

 private:
    template <typename CharacterAt>
    void WriteRun(int index, long long count, std::optional<std::uint8_t> attribute,
                  CharacterAt at);

    std::array<Cell, kScreenCells> cells_{};
    int cursorRow_ = 1;
    int cursorColumn_ = 1;
    bool cursorVisible_ = true;
    CursorShape shape_{};
    std::uint64_t changes_ = 0;
};

}  // namespace console
