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
