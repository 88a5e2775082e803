// The text screen primitives that work on rectangles: frames, clearing, painting, the cell
// count, and saving and restoring what lies under a window.
#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "support/text_screen.h"
#include "tests/unit/support/screen_fixture.h"

namespace {

using console::MakeCell;
using screen_test::Background;
using screen_test::IndexOf;
using screen_test::TextScreenTest;

// --- ScreenBox -------------------------------------------------------------------------------

TEST_F(TextScreenTest, ScreenBoxDrawsTheDoubleFrameAndLeavesTheInside) {
    // Columns 30 to 49 are 20 cells, so each horizontal edge is two corners and 18 bars; in row 5
    // only the two end cells are expected to change.
    support::ScreenBox(4, 30, 6, 49, 2, 112);
    Expect(4, 30, "\xC9" + std::string(18, '\xCD') + "\xBB", 112);
    Expect(5, 30, "\xBA", 112);
    Expect(5, 49, "\xBA", 112);
    Expect(6, 30, "\xC8" + std::string(18, '\xCD') + "\xBC", 112);
    ExpectScreen();
}

TEST_F(TextScreenTest, ScreenBoxStylesChooseTheirSixCharacters) {
    // Horizontal, vertical, top left, top right, bottom left, bottom right, in code page 437.
    struct Case {
        std::int16_t Style;
        std::string_view Characters;
    };
    // Styles 1 to 4 pick a line set; the other values here supply the character themselves, by
    // their low byte, for all six places: 42 is '*', 0x141 leaves 0x41, 'A', and -1 leaves 0xFF.
    // Style 0 needs the explicit length 6, because a string_view made from a bare literal ends at
    // the first NUL.
    const Case cases[] = {
        {1, "\xC4\xB3\xDA\xBF\xC0\xD9"},
        {2, "\xCD\xBA\xC9\xBB\xC8\xBC"},
        {3, "\xCD\xB3\xD5\xB8\xD4\xBE"},
        {4, "\xC4\xBA\xD6\xB7\xD3\xBD"},
        {42, "******"},
        {0, std::string_view("\0\0\0\0\0\0", 6)},
        {0x141, "AAAAAA"},
        {-1, "\xFF\xFF\xFF\xFF\xFF\xFF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("style " + std::to_string(c.Style));
        Reset();
        const std::string k(c.Characters);
        support::ScreenBox(10, 5, 13, 9, c.Style, 0x1E);
        // Columns 5 to 9 are five cells, so three bars (index 0 of the set) stand between the
        // corners (indexes 2 to 5).
        Expect(10, 5, k.substr(2, 1) + std::string(3, k[0]) + k.substr(3, 1), 0x1E);
        for (int row : {11, 12}) {
            Expect(row, 5, k.substr(1, 1), 0x1E);
            Expect(row, 9, k.substr(1, 1), 0x1E);
        }
        Expect(13, 5, k.substr(4, 1) + std::string(3, k[0]) + k.substr(5, 1), 0x1E);
        ExpectScreen();
    }
}

TEST_F(TextScreenTest, ScreenBoxWithKeepAttributeWritesOnlyCharacters) {
    support::ScreenBox(20, 70, 22, 72, 1, -1);
    Expect(20, 70, "\xDA\xC4\xBF");
    Expect(21, 70, "\xB3");
    Expect(21, 72, "\xB3");
    Expect(22, 70, "\xC0\xC4\xD9");
    ExpectScreen();
}

// --- rectangles ------------------------------------------------------------------------------

TEST_F(TextScreenTest, ClearAndPaintChangeCharactersOrAttributesOfTheRectangle) {
    using Routine = void (*)(std::int16_t, std::int16_t, std::int16_t, std::int16_t, std::int16_t);
    struct Case {
        const char* Name;
        Routine Run;
        std::int16_t Attribute;
        bool Blanks;       // characters become blanks
        int EndAttribute;  // the attribute the cells end with, -1: their own
    };
    // Only ScreenClear treats 255 and -1 as keeping the colours; the paint routines take the low
    // byte of each value as it is, so -1 paints 0xFF and 0x170 paints 0x70.
    const Case cases[] = {
        {"clear", support::ScreenClear, 0x1F, true, 0x1F},
        {"clear keeping colours", support::ScreenClear, 255, true, -1},
        {"clear keeping colours (-1)", support::ScreenClear, -1, true, -1},
        {"paint", support::ScreenPaint, 0x08, false, 0x08},
        {"paint 255 is blinking white on white", support::ScreenPaint, 255, false, 0xFF},
        {"paint -1", support::ScreenPaint, -1, false, 0xFF},
        {"paint low byte", support::ScreenPaint, 0x170, false, 0x70},
        {"paint page zero", support::ScreenPaintPageZero, 0x71, false, 0x71},
        {"paint page zero 255", support::ScreenPaintPageZero, 255, false, 0xFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Reset();
        c.Run(5, 71, 8, 72, c.Attribute);
        for (int row = 5; row <= 8; ++row) {
            // The rectangle is two columns wide, hence two blanks. An EndAttribute of -1 asks
            // Expect to keep the colours; the paint cases skip this line, so their characters must
            // stay.
            if (c.Blanks) Expect(row, 71, "  ", c.EndAttribute);
            if (c.EndAttribute >= 0)
                ExpectAttribute(row, 71, 2, static_cast<std::uint8_t>(c.EndAttribute));
        }
        ExpectScreen();
    }
}

TEST_F(TextScreenTest, RectanglesPastTheScreenEdgeTouchOnlyScreenCells) {
    support::ScreenClear(24, 79, 27, 80, 0x1F);  // rows 26 and 27 lie below the screen
    Expect(24, 79, "  ", 0x1F);
    Expect(25, 79, "  ", 0x1F);
    support::ScreenPaint(0, 1, 1, 2, 0x4F);  // row 0 lies above it
    ExpectAttribute(1, 1, 2, 0x4F);
    // Row 26, which would hold the bottom edge, is off the screen. The frame is cut, not closed
    // early: row 25 gets the two side characters and no bottom edge.
    support::ScreenBox(24, 10, 26, 12, 2, 0x1F);
    Expect(24, 10, "\xC9\xCD\xBB", 0x1F);
    Expect(25, 10, "\xBA", 0x1F);
    Expect(25, 12, "\xBA", 0x1F);
    ExpectScreen();
}

TEST_F(TextScreenTest, RegionCellCountTakesEachSideModulo256AndTheProductIn16Bits) {
    struct Case {
        std::int16_t Top, Left, Bottom, Right;
        std::int16_t Cells;
    };
    // 300 rows are 44 modulo 256, and 256 rows are 0. 255 * 255 = 65025, which is -511 as a signed
    // 16-bit value. A bottom one row above the top gives 0 rows; two rows above gives -1, which
    // counts as 255, and 255 * 2 = 510.
    const Case cases[] = {
        {5, 5, 5, 5, 1},        {1, 1, 25, 80, 2000}, {1, 1, 24, 80, 1920},
        {4, 1, 9, 80, 480},     {1, 1, 300, 1, 44},   {1, 1, 256, 80, 0},
        {1, 1, 255, 255, -511}, {5, 1, 4, 80, 0},     {5, 1, 3, 2, 510},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Top) + "," + std::to_string(c.Left) + " to " +
                     std::to_string(c.Bottom) + "," + std::to_string(c.Right));
        EXPECT_EQ(support::RegionCellCount(c.Top, c.Left, c.Bottom, c.Right), c.Cells);
    }
}

// --- ScreenSave and ScreenRestore ------------------------------------------------------------

TEST_F(TextScreenTest, ScreenSaveStoresCellsRowByRowFromTheFirstElement) {
    console_.Screen().Write(IndexOf(3, 4), MakeCell(65, 31));
    console_.Screen().Write(IndexOf(3, 5), MakeCell(66, 0x9F));
    console_.Screen().Write(IndexOf(4, 4), MakeCell(67, 0));
    console_.Screen().Write(IndexOf(4, 5), MakeCell(68, 0xFF));
    // The 2 by 2 rectangle fills elements 1 to 4; the 7777 in elements 0 and 5 would show a write
    // on either side of them.
    std::vector<std::int16_t> buffer(6, 7777);
    support::ScreenSave(3, 4, 4, 5, buffer, 1);
    // An element is character + 256 * attribute in a signed 16-bit type, so attributes from 0x80
    // up come out negative: 66 + 256 * 159 = 40770 is stored as -24766.
    const std::vector<std::int16_t> expected{7777, 65 + 256 * 31,           66 + 256 * 0x9F - 65536,
                                             67,   68 + 256 * 0xFF - 65536, 7777};
    EXPECT_EQ(buffer, expected);
}

TEST_F(TextScreenTest, SaveThenRestoreOfTheFrameGivesBackTheScreen) {
    const int cells = support::RegionCellCount(1, 1, 24, 80);
    std::vector<std::int16_t> saved(static_cast<std::size_t>(cells) + 2);
    support::ScreenSave(1, 1, 24, 80, saved, 1);
    support::ScreenClear(1, 1, 25, 80, 0x1F);
    support::ScreenRestore(1, 1, 24, 80, saved, 1);
    Expect(25, 1, std::string(80, ' '), 0x1F);  // row 25 lay outside the saved frame
    ExpectScreen();
}

TEST_F(TextScreenTest, ScreenRestoreLaysTheValuesOutByItsOwnWidth) {
    std::vector<std::int16_t> cells(6);
    support::ScreenSave(1, 1, 2, 3, cells, 0);
    support::ScreenRestore(10, 10, 12, 11, cells, 0);  // three rows of two
    const int saved[] = {IndexOf(1, 1), IndexOf(1, 2), IndexOf(1, 3),
                         IndexOf(2, 1), IndexOf(2, 2), IndexOf(2, 3)};
    // Element i goes to row i / 2, column i % 2 of the new rectangle: i = 3, saved from row 2,
    // column 1, lands on row 11, column 11.
    for (int i = 0; i < 6; ++i) ExpectCell(IndexOf(10 + i / 2, 10 + i % 2), Background(saved[i]));
    ExpectScreen();
}

TEST_F(TextScreenTest, SaveAndRestoreNeverLeaveTheCallersArray) {
    // The caller's array is the first four elements of a larger block, so that an element
    // written or read past its end shows in the block.
    std::vector<std::int16_t> block(8, -7);
    const std::span<std::int16_t> buffer = std::span<std::int16_t>(block).first(4);
    support::ScreenSave(1, 1, 2, 3, buffer, 1);  // six cells, room for three
    // Three cells fit, into elements 1 to 3. Elements 4 to 7 are outside the span but inside the
    // block, so their -7 shows that saving stopped at the span's end.
    EXPECT_EQ(block, (std::vector<std::int16_t>{-7, static_cast<std::int16_t>(Background(0)),
                                                static_cast<std::int16_t>(Background(1)),
                                                static_cast<std::int16_t>(Background(2)), -7, -7,
                                                -7, -7}));
    support::ScreenSave(1, 1, 2, 3, buffer, 9);  // first element past the end
    EXPECT_EQ(block[0], -7);

    const std::int16_t x = static_cast<std::int16_t>(MakeCell('X', 0x1F));
    const std::int16_t y = static_cast<std::int16_t>(MakeCell('Y', 0x1F));
    const std::int16_t beyond = static_cast<std::int16_t>(MakeCell('!', 0x4F));
    // The two '!' cells are real elements of the vector but lie outside the span of two, so a read
    // past the span's end would put a '!' on the screen.
    const std::vector<std::int16_t> values{x, y, beyond, beyond};
    const auto twoCells = std::span<const std::int16_t>(values).first(2);
    support::ScreenRestore(5, 5, 6, 7, twoCells, 0);
    Expect(5, 5, "XY", 0x1F);  // the rest of the rectangle has no values and stays
    // First element 2 equals the span's length, so no value is left for any cell and the screen
    // must stay as the call before left it.
    support::ScreenRestore(5, 5, 6, 7, twoCells, 2);
    ExpectScreen();
}

}  // namespace
