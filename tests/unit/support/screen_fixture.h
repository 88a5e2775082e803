// The fixture of the text screen tests: the headless console, a starting screen where every
// cell differs from its neighbours, and the test's own picture of what the screen must show,
// compared with the console's as text rows and attribute rows, so that a cell written that
// should not be, or one missed, shows up by row and column.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/headless/headless_console.h"
#include "support/text_screen.h"
#include "tests/common/program_state.h"

namespace screen_test {

using console::Cell;
using console::HeadlessConsole;
using console::kScreenCells;
using console::kScreenColumns;
using console::kScreenRows;
using console::MakeCell;

// The starting picture: letters a to z running on across rows, attributes cycling through
// 0 to 250 in steps that make no two neighbours alike.
inline Cell Background(int index) {
    return MakeCell(static_cast<std::uint8_t>('a' + index % 26),
                    static_cast<std::uint8_t>((index * 37) % 251));
}

inline int IndexOf(int row, int column) { return (row - 1) * kScreenColumns + (column - 1); }

class TextScreenTest : public ::testing::Test {
 protected:
    void SetUp() override {
        testing_support::ResetProgramState();
        Reset();
    }
    void TearDown() override { testing_support::ResetProgramState(); }

    // The starting screen and picture, the cursor at row 1, column 1, the display undetected.
    void Reset() {
        support::ResetVideoState();
        for (int i = 0; i < kScreenCells; ++i) {
            console_.Screen().Write(i, Background(i));
            expected_[static_cast<std::size_t>(i)] = Background(i);
        }
        console_.Screen().SetCursor(1, 1);
    }

    // What the screen must hold: text from a cell on, in an attribute or keeping the colours.
    void Expect(int row, int column, std::string_view text, int attribute = -1) {
        for (std::size_t i = 0; i < text.size(); ++i) {
            Cell& cell = expected_[static_cast<std::size_t>(IndexOf(row, column)) + i];
            const auto keep = console::CellAttribute(cell);
            cell = MakeCell(static_cast<std::uint8_t>(text[i]),
                            attribute < 0 ? keep : static_cast<std::uint8_t>(attribute));
        }
    }
    void ExpectCell(int index, Cell cell) { expected_[static_cast<std::size_t>(index)] = cell; }
    void ExpectAttribute(int row, int column, int count, std::uint8_t attribute) {
        for (int i = 0; i < count; ++i) {
            Cell& cell = expected_[static_cast<std::size_t>(IndexOf(row, column) + i)];
            cell = MakeCell(console::CellCharacter(cell), attribute);
        }
    }
    void ExpectScreen() const {
        for (int row = 1; row <= kScreenRows; ++row) {
            SCOPED_TRACE("row " + std::to_string(row));
            std::string text;
            std::vector<int> attributes;
            for (int column = 1; column <= kScreenColumns; ++column) {
                const Cell cell = expected_[static_cast<std::size_t>(IndexOf(row, column))];
                text += static_cast<char>(console::CellCharacter(cell));
                attributes.push_back(console::CellAttribute(cell));
            }
            EXPECT_EQ(console_.Row(row), text);
            std::vector<int> shown;
            for (int column = 1; column <= kScreenColumns; ++column) {
                shown.push_back(console_.AttributeAt(row, column));
            }
            EXPECT_EQ(shown, attributes);
        }
    }
    void ExpectCursor(int row, int column) const {
        EXPECT_EQ(console_.CursorRow(), row);
        EXPECT_EQ(console_.CursorColumn(), column);
    }

    HeadlessConsole console_;
    std::array<Cell, kScreenCells> expected_{};
};

}  // namespace screen_test
