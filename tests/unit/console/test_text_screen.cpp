// The cell buffer under the console: cells outside it, the scroll, and the change count that
// tells a renderer whether anything is to be sent.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "console/text_screen.h"

namespace {

using console::MakeCell;
using console::TextScreen;

// Indexes outside 0 to 1999 are probed on both sides: -80 is a whole row before the start and 2000
// is the first index past the end. Such a write is dropped, and such a read gives 0, which differs
// from the space with attribute 0x07 in a fresh cell.
TEST(TextScreenCells, AnIndexOutsideTheScreenNeverReachesIt) {
    TextScreen screen;
    const TextScreen before = screen;
    for (int index : {-1, -80, 2000, 2001, 1 << 30}) {
        SCOPED_TRACE(index);
        screen.Write(index, MakeCell('X', 0x4F));
        EXPECT_EQ(screen.Read(index), 0);
    }
    // Comparing the whole buffer also catches a stray index that was wrapped or clamped into
    // another cell.
    EXPECT_EQ(screen.Cells(), before.Cells());
    EXPECT_EQ(screen.Changes(), 0u);
    // Rows and columns count from 1, so this is (25 - 1) * 80 + (80 - 1) = 1999.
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
    // The character stays and the attribute alone differs, which still counts because the renderer
    // would have to send the cell again.
    screen.Write(0, MakeCell('a', 0x70));
    EXPECT_EQ(screen.Changes(), 2u);
}

// Runs of cells against cell-by-cell writes of the same characters: the part inside the
// buffer is written, in the attribute or keeping each cell's own, and nothing else.
TEST(TextScreenCells, RunsWriteWhatSingleCellsWouldAndStayInside) {
    struct Case {
        int Index;
        int Length;
    };
    // With {-3, 5} the first three characters fall before the buffer, so 'D' and 'E' land in cells
    // 0 and 1 and the fill takes 2 to 4. With {-10, 10} the text misses entirely and the fill
    // covers 0 to 2; with {1997, 5} the text is cut after 'C' and the fill starts at 2002,
    // outside.
    for (Case c : {Case{0, 5}, Case{-3, 5}, Case{-5000, 6000}, Case{1997, 5}, Case{1999, 1},
                   Case{2000, 3}, Case{-10, 10}, Case{100, 0}, Case{-100, 2100}}) {
        for (bool keep : {false, true}) {
            SCOPED_TRACE("run of " + std::to_string(c.Length) + " from " + std::to_string(c.Index) +
                         (keep ? ", attributes kept" : ""));
            TextScreen runs;
            TextScreen cells;
            for (TextScreen* screen : {&runs, &cells}) {
                // Neighbouring cells get different attributes from 1 to 7, so a run that copied
                // one cell's attribute along its length would be noticed. None of them equals the
                // 0x4E used for the other half of the cases.
                for (int i = 0; i < console::kScreenCells; ++i) {
                    screen->Write(i, MakeCell('.', static_cast<std::uint8_t>(i % 7 + 1)));
                }
            }
            std::string pattern;
            for (int k = 0; k < c.Length; ++k) pattern += static_cast<char>('A' + k % 26);
            const std::optional<std::uint8_t> attribute =
                keep ? std::nullopt : std::optional<std::uint8_t>(0x4E);
            runs.WriteCharacters(c.Index, pattern, attribute);
            runs.FillCharacters(c.Index + c.Length, 3, '#', attribute);
            for (int k = 0; k < c.Length + 3; ++k) {
                const int index = c.Index + k;
                if (index < 0 || index >= console::kScreenCells) continue;
                const char character = k < c.Length ? pattern[static_cast<std::size_t>(k)] : '#';
                // The attribute has to be read before the write below, which replaces character
                // and attribute together.
                const std::uint8_t own = console::CellAttribute(cells.Read(index));
                cells.Write(index,
                            MakeCell(static_cast<std::uint8_t>(character), keep ? own : 0x4E));
            }
            EXPECT_EQ(runs.Cells(), cells.Cells());
        }
    }
}

// A run that changes nothing counts as no change.
TEST(TextScreenCells, ARunWithoutChangeIsNotCounted) {
    TextScreen screen;
    screen.FillCharacters(0, 80, ' ', 0x07);
    screen.WriteCharacters(80, "    ", std::nullopt);
    EXPECT_EQ(screen.Changes(), 0u);
    // Three of the four characters match what is there, so cell 81 alone changes.
    screen.WriteCharacters(80, " a  ", std::nullopt);
    EXPECT_EQ(screen.Changes(), 1u);
    EXPECT_EQ(screen.Read(81), MakeCell('a', 0x07));
}

TEST(TextScreenCells, ScrollMovesEveryRowUpAndBlanksTheLast) {
    TextScreen screen;
    // The character names the row ('A' for 1, 'Y' for 25) and the attribute names the column, so a
    // cell moved to the wrong place shows in either half.
    for (int row = 1; row <= 25; ++row) {
        for (int column = 1; column <= 80; ++column) {
            screen.Write(
                TextScreen::IndexOf(row, column),
                MakeCell(static_cast<std::uint8_t>('@' + row), static_cast<std::uint8_t>(column)));
        }
    }
    screen.ScrollUp(0x1E);
    // Row 1 must now hold 'B' and row 24 the 'Y' of row 25. Checking both end columns shows that
    // whole rows moved without a sideways shift.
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
    // Row and column are limited separately: {-5, 40} becomes row 1 but keeps column 40.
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
