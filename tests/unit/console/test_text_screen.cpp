// The cell buffer under the console: cells outside it, the scroll, and the change count that
// tells a renderer whether anything is to be sent.
#include <gtest/gtest.h>

#include <string>

#include "console/text_screen.h"

namespace {

using console::MakeCell;
using console::TextScreen;

TEST(TextScreenCells, AnIndexOutsideTheScreenNeverReachesIt) {
    TextScreen screen;
    const TextScreen before = screen;
    for (int index : {-1, -80, 2000, 2001, 1 << 30}) {
        SCOPED_TRACE(index);
        screen.Write(index, MakeCell('X', 0x4F));
        EXPECT_EQ(screen.Read(index), 0);
    }
    EXPECT_EQ(screen.Cells(), before.Cells());
    EXPECT_EQ(screen.Changes(), 0u);
    screen.Write(TextScreen::IndexOf(25, 80), MakeCell('Z', 0x1F));
    EXPECT_EQ(screen.Read(1999), MakeCell('Z', 0x1F)) << "the last cell is index 1999";
    EXPECT_EQ(console::CellCharacter(screen.Read(1999)), 'Z');
    EXPECT_EQ(console::CellAttribute(screen.Read(1999)), 0x1F);
}

TEST(TextScreenCells, OnlyRealChangesAreCounted) {
    TextScreen screen;
    screen.Write(0, MakeCell(' ', 0x07));  // what the cell already holds
    EXPECT_EQ(screen.Changes(), 0u);
    screen.Write(0, MakeCell('a', 0x07));
    screen.Write(0, MakeCell('a', 0x07));
    EXPECT_EQ(screen.Changes(), 1u);
    screen.Write(0, MakeCell('a', 0x70));
    EXPECT_EQ(screen.Changes(), 2u);
}

TEST(TextScreenCells, ScrollMovesEveryRowUpAndBlanksTheLast) {
    TextScreen screen;
    for (int row = 1; row <= 25; ++row) {
        for (int column = 1; column <= 80; ++column) {
            screen.Write(
                TextScreen::IndexOf(row, column),
                MakeCell(static_cast<std::uint8_t>('@' + row), static_cast<std::uint8_t>(column)));
        }
    }
    screen.ScrollUp(0x1E);
    for (int row = 1; row <= 24; ++row) {
        SCOPED_TRACE("row " + std::to_string(row));
        EXPECT_EQ(screen.Read(TextScreen::IndexOf(row, 1)), MakeCell('@' + row + 1, 1));
        EXPECT_EQ(screen.Read(TextScreen::IndexOf(row, 80)), MakeCell('@' + row + 1, 80));
    }
    for (int column = 1; column <= 80; ++column) {
        EXPECT_EQ(screen.Read(TextScreen::IndexOf(25, column)), MakeCell(' ', 0x1E));
    }
}

TEST(TextScreenCells, TheCursorStaysOnTheScreen) {
    struct Case {
        int row, column, expectedRow, expectedColumn;
    };
    const Case cases[] = {
        {1, 1, 1, 1}, {25, 80, 25, 80}, {0, 0, 1, 1}, {26, 81, 25, 80}, {-5, 40, 1, 40}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.row) + "," + std::to_string(c.column));
        TextScreen screen;
        screen.SetCursor(c.row, c.column);
        EXPECT_EQ(screen.CursorRow(), c.expectedRow);
        EXPECT_EQ(screen.CursorColumn(), c.expectedColumn);
    }
}

}  // namespace
