// Finding the band of rows that moved by one between two frames: the viewer's window scrolled
// by a line either way (its border, bars and key-help line staying), the whole screen moved,
// and the frames where moving rows would not pay (nothing moved, a new page, one changed row,
// a move by two rows).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>

#include "console/terminal/output/row_shift.h"

namespace console {
namespace {

// A screen whose rows show lines `first`, `first` + 1 ... of a text in which every line
// differs from its neighbours in every column; `border` rows at the top and the bottom are a
// frame that never moves.
ScreenCells Rows(int first, int border = 0) {
    ScreenCells cells{};
    for (int row = 0; row < kScreenRows; ++row) {
        bool fixed = row < border || row >= kScreenRows - border;
        int line = fixed ? 1000 + row : first + row;
        for (int c = 0; c < kScreenColumns; ++c) {
            auto letter = static_cast<std::uint8_t>('a' + (line * 7 + c) % 26);
            cells[static_cast<std::size_t>(row * kScreenColumns + c)] = MakeCell(letter, 0x1F);
        }
    }
    return cells;
}

struct Case {
    const char* Name;
    ScreenCells Shown;
    ScreenCells Wanted;
    std::optional<RowShift> Expected;
};

TEST(RowShift, FindsTheBandThatMovedByOneRow) {
    const Case kCases[] = {
        {"the window's text one line on", Rows(10, 2), Rows(11, 2), RowShift{2, 22, true}},
        {"the window's text one line back", Rows(11, 2), Rows(10, 2), RowShift{2, 22, false}},
        {"the whole screen one row up", Rows(10), Rows(11), RowShift{0, 24, true}},
        {"nothing changed", Rows(10, 2), Rows(10, 2), std::nullopt},
        {"a new page", Rows(10, 2), Rows(400, 2), std::nullopt},
        {"two lines on", Rows(10, 2), Rows(12, 2), std::nullopt},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.Name);
        std::optional<RowShift> found = FindRowShift(c.Shown, c.Wanted, kScreenRows);
        ASSERT_EQ(found.has_value(), c.Expected.has_value());
        if (found) {
            EXPECT_EQ(*found, *c.Expected);
        }
    }
}

TEST(RowShift, OneChangedRowIsNoMove) {
    ScreenCells shown = Rows(10, 2);
    ScreenCells wanted = shown;
    for (int c = 0; c < kScreenColumns; ++c) wanted[static_cast<std::size_t>(12 * 80 + c)] = 'x';
    EXPECT_FALSE(FindRowShift(shown, wanted, kScreenRows).has_value());
}

// On a terminal of 24 rows the screen's last row is not shown, and rows are only looked for
// among the rows shown.
TEST(RowShift, OnlyTheRowsShownAreLookedAt) {
    std::optional<RowShift> found = FindRowShift(Rows(10), Rows(11), 24);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(*found, (RowShift{0, 23, true}));
}

// The band's rows moved as the terminal moves them: every row of the frame before, taken from
// where it now stands, is the next frame's row; the incoming row keeps what it held.
ScreenCells AfterMove(const ScreenCells& cells, const RowShift& shift) {
    ScreenCells moved{};
    for (int row = 0; row < kScreenRows; ++row) {
        auto from = cells.begin() + SourceRow(shift, row) * kScreenColumns;
        std::copy(from, from + kScreenColumns, moved.begin() + row * kScreenColumns);
    }
    return moved;
}

TEST(RowShift, AMoveShowsTheBandsRowsWhereTheyMoved) {
    const Case kMoves[] = {
        {"up", Rows(10, 2), Rows(11, 2), RowShift{2, 22, true}},
        {"down", Rows(11, 2), Rows(10, 2), RowShift{2, 22, false}},
    };
    for (const Case& c : kMoves) {
        SCOPED_TRACE(c.Name);
        ScreenCells cells = AfterMove(c.Shown, *c.Expected);
        for (int row = 0; row < kScreenRows; ++row) {
            SCOPED_TRACE(row);
            auto from = cells.begin() + row * kScreenColumns;
            bool same =
                std::equal(from, from + kScreenColumns, c.Wanted.begin() + row * kScreenColumns);
            EXPECT_EQ(same, row != IncomingRow(*c.Expected));
        }
    }
    EXPECT_EQ(IncomingRow(RowShift{2, 22, true}), 22);
    EXPECT_EQ(IncomingRow(RowShift{2, 22, false}), 2);
}

}  // namespace
}  // namespace console
