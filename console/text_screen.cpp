/*
 * Keeps a fixed array of character-and-attribute cells and a change counter that shows whether the
 * picture may differ. Single writes and runs compare old and new values first and count only a
 * real difference, while scrolling and filling count unconditionally. Both public run writers pass
 * a character source to WriteRun, which clips the run once so that its loops need no bounds test.
 * Cursor moves leave the counter alone.
 */
#include "console/text_screen.h"

#include <algorithm>

namespace console {

TextScreen::TextScreen() { cells_.fill(MakeCell(' ', 0x07)); }

Cell TextScreen::Read(int index) const {
    if (index < 0 || index >= kScreenCells) return 0;
    return cells_[static_cast<std::size_t>(index)];
}

void TextScreen::Write(int index, Cell value) {
    if (index < 0 || index >= kScreenCells) return;
    Cell& cell = cells_[static_cast<std::size_t>(index)];
    if (cell != value) {
        cell = value;
        ++changes_;
    }
}

template <typename CharacterAt>
void TextScreen::WriteRun(int index, long long count, std::optional<std::uint8_t> attribute,
                          CharacterAt at) {
    // The 64-bit arithmetic keeps negating or subtracting an extreme index from overflowing. Index
    // -3 with count 10 gives begin 3 and fills cells 0 to 6; index 1998 with count 10 gives end 2.
    const long long begin = std::max<long long>(0, -static_cast<long long>(index));
    const long long end = std::min<long long>(count, kScreenCells - static_cast<long long>(index));
    if (begin >= end) return;
    Cell* cells = cells_.data();
    Cell differences = 0;
    if (attribute) {
        const Cell high = MakeCell(0, *attribute);
        for (long long k = begin; k < end; ++k) {
            const Cell value = static_cast<Cell>(high | at(k));
            differences |= static_cast<Cell>(cells[index + k] ^ value);
            cells[index + k] = value;
        }
    } else {
        for (long long k = begin; k < end; ++k) {
            const Cell value = static_cast<Cell>((cells[index + k] & 0xFF00) | at(k));
            differences |= static_cast<Cell>(cells[index + k] ^ value);
            cells[index + k] = value;
        }
    }
    // However many cells differ, a run adds one step; rewriting identical cells adds none.
    if (differences != 0) ++changes_;
}

void TextScreen::WriteCharacters(int index, std::string_view text,
                                 std::optional<std::uint8_t> attribute) {
    // A run clipped on the left skips its first characters, since k counts from the start of the
    // text. The unsigned cast keeps bytes from 128 up from spilling into the attribute byte.
    WriteRun(index, static_cast<long long>(text.size()), attribute,
             [text](long long k) { return static_cast<std::uint8_t>(text[k]); });
}

void TextScreen::FillCharacters(int index, int count, std::uint8_t character,
                                std::optional<std::uint8_t> attribute) {
    WriteRun(index, count, attribute, [character](long long) { return character; });
}

void TextScreen::SetCursor(int row, int column) {
    cursorRow_ = std::clamp(row, 1, kScreenRows);
    cursorColumn_ = std::clamp(column, 1, kScreenColumns);
}

void TextScreen::ScrollUp(std::uint8_t attribute) {
    std::copy(cells_.begin() + kScreenColumns, cells_.end(), cells_.begin());
    std::fill(cells_.end() - kScreenColumns, cells_.end(), MakeCell(' ', attribute));
    ++changes_;
}

void TextScreen::Fill(Cell value) {
    cells_.fill(value);
    ++changes_;
}

}  // namespace console
