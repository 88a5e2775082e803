// The text screen primitives that write text: display detection, the cell access operations,
// ScreenPrintLines and ScreenPrint; and the colour conversions.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/text_screen.h"
#include "tests/unit/support/screen_fixture.h"

namespace {

using console::Cell;
using console::kScreenCells;
using console::MakeCell;
using console::String;
using screen_test::Background;
using screen_test::IndexOf;
using screen_test::TextScreenTest;

// --- display detection ---------------------------------------------------------------------

TEST_F(TextScreenTest, DetectionTakesTheConsolesDisplayOnceAtTheFirstScreenAccess) {
    struct Case {
        int ConsoleCode;
        std::uint16_t Segment;
    };
    for (const Case& c : {Case{7, 0xB800}, Case{1, 0xB000}}) {
        SCOPED_TRACE("console adapter code " + std::to_string(c.ConsoleCode));
        // Without this the second case would keep the display found in the first, since detection
        // runs only once.
        support::ResetVideoState();
        console_.SetAdapterCode(c.ConsoleCode);
        // Routines that do not touch the screen leave the state undetected.
        support::RegionCellCount(1, 1, 2, 2);
        std::int16_t f = 0, b = 0;
        support::SplitColor(support::JoinColor(1, 2), f, b);
        EXPECT_EQ(support::CurrentVideoState().Segment, 0);
        EXPECT_EQ(support::AdapterCode(), 0);

        // Printing an empty string changes no cell, yet it counts as a screen access and sets off
        // detection.
        support::ScreenPrint("", 7);
        EXPECT_EQ(support::CurrentVideoState().Segment, c.Segment);
        EXPECT_EQ(support::AdapterCode(), c.ConsoleCode);
        EXPECT_EQ(support::CurrentVideoState().RetracePort, 0);

        // Found once: a later VideoInit keeps what it found.
        console_.SetAdapterCode(c.ConsoleCode == 1 ? 7 : 1);
        // The console now reports the other code, so if VideoInit detected again, both the code
        // and the segment checked below would change.
        support::VideoInit();
        EXPECT_EQ(support::AdapterCode(), c.ConsoleCode);
        EXPECT_EQ(support::CurrentVideoState().Segment, c.Segment);
    }
}

// --- cell access -----------------------------------------------------------------------------

TEST_F(TextScreenTest, CellReadsAndWritesReachOneCellOrOneByteOfIt) {
    const int cell = IndexOf(3, 5);
    EXPECT_EQ(support::CellReadWord(cell), Background(cell));
    EXPECT_EQ(support::CellReadByte(cell, support::CellByte::Character),
              console::CellCharacter(Background(cell)));
    EXPECT_EQ(support::CellReadByte(cell, support::CellByte::Attribute),
              console::CellAttribute(Background(cell)));

    // Three neighbouring cells each take one kind of write: character only, attribute only, both.
    // A write that reached the wrong byte or a neighbour would show in the comparison of the whole
    // screen.
    support::CellWriteByte(cell, support::CellByte::Character, 'X');
    support::CellWriteByte(cell + 1, support::CellByte::Attribute, 0x4E);
    support::CellWriteWord(cell + 2, MakeCell('Z', 0x70));
    Expect(3, 5, "X");
    ExpectAttribute(3, 6, 1, 0x4E);
    Expect(3, 7, "Z", 0x70);
    ExpectScreen();
}

TEST_F(TextScreenTest, CellAccessOutsideTheBufferReadsZeroAndWritesNothing) {
    // Cells run from 0 to kScreenCells - 1, so -1 and kScreenCells are the nearest ones outside;
    // 40000 is also more than a signed 16-bit number can hold.
    for (int cell : {-1, -80, kScreenCells, kScreenCells + 5, 40000}) {
        SCOPED_TRACE("cell " + std::to_string(cell));
        EXPECT_EQ(support::CellReadWord(cell), 0);
        EXPECT_EQ(support::CellReadByte(cell, support::CellByte::Attribute), 0);
        support::CellWriteWord(cell, MakeCell('!', 0x11));
        support::CellWriteByte(cell, support::CellByte::Character, '!');
        support::CellFill(cell, MakeCell('!', 0x11), 1);
    }
    ExpectScreen();
}

TEST_F(TextScreenTest, CellCopyShiftsOverlappingRunsInTheOrderAsked) {
    // Row 1 starts "abcdefghij", letter x being the starting cell 'x' - 'a'; each case says
    // which starting cell, character and colour, every one of the first ten cells ends with.
    struct Case {
        const char* Name;
        int From, To, N;
        support::CopyOrder Order;
        const char* Row1;
    };
    // Copying cells 2 to 5 onto 1 to 4 works in ascending order because each source is read before
    // it is overwritten. Moving right needs descending order for the same reason: ascending writes
    // 'b' into cell 2, reads it back as the next source, and so spreads it through cells 2 to 5. A
    // count of 0 or below copies nothing.
    const Case cases[] = {
        {"shift left", 2, 1, 4, support::CopyOrder::Ascending, "acdeffghij"},
        {"shift right, descending", 1, 2, 4, support::CopyOrder::Descending, "abbcdeghij"},
        {"shift right, ascending smears", 1, 2, 4, support::CopyOrder::Ascending, "abbbbbghij"},
        {"n = 0", 1, 5, 0, support::CopyOrder::Ascending, "abcdefghij"},
        {"n < 0", 1, 5, -3, support::CopyOrder::Descending, "abcdefghij"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Reset();
        support::CellCopy(c.From, c.To, c.N, c.Order);
        // The letter in Row1 names the cell whose background is expected here, so character and
        // colour must have moved together.
        for (int i = 0; i < 10; ++i) ExpectCell(i, Background(c.Row1[i] - 'a'));
        ExpectScreen();
    }
}

TEST_F(TextScreenTest, CellCopyAndFillStopAtTheBuffersEdges) {
    // The last three cells of the screen take the first three; the rest falls off the end.
    support::CellCopy(0, kScreenCells - 3, 10, support::CopyOrder::Ascending);
    for (int k = 0; k < 3; ++k) ExpectCell(kScreenCells - 3 + k, Background(k));
    // Source cells before the buffer are not copied; the cells that have a source are.
    support::CellCopy(-2, IndexOf(2, 1), 5, support::CopyOrder::Descending);
    // Sources -2 and -1 belong to columns 1 and 2 of row 2, which stay as they were; sources 0, 1
    // and 2 land on columns 3 to 5.
    for (int k = 0; k < 3; ++k) ExpectCell(IndexOf(2, 3) + k, Background(k));
    support::CellFill(IndexOf(24, 79), MakeCell('#', 0x1F), 30000);
    Expect(24, 79, "##", 0x1F);
    Expect(25, 1, std::string(80, '#'), 0x1F);
    support::CellFill(IndexOf(5, 1), MakeCell('#', 0x1F), 0);
    ExpectScreen();
}

// --- ScreenPrintLines ------------------------------------------------------------------------

TEST_F(TextScreenTest, ScreenPrintLinesWritesWidthCellsFromTheFirstCharacter) {
    struct Case {
        const char* Line;
        std::int16_t FirstChar, Width;
        const char* Shown;
    };
    // FirstChar counts from 1, and a position outside the string shows as a blank: from 0 with
    // width 3 the positions are 0, 1 and 2, giving " ab". A width of 0 or less writes nothing. The
    // 32767 case needs position 32768 for its second cell, more than the 16-bit type holds, and
    // must still give blanks.
    const Case cases[] = {
        {"abc", 1, 5, "abc  "},  {"abc", 4, 5, "     "}, {"abc", 3, 2, "c "},
        {"abcdef", 2, 3, "bcd"}, {"", 1, 4, "    "},     {"abc", 0, 3, " ab"},
        {"abc", -5, 3, "   "},   {"abc", 1, 0, ""},      {"abc", 1, -4, ""},
        {"abc", 32767, 2, "  "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.Line + "\" from " + std::to_string(c.FirstChar) +
                     ", width " + std::to_string(c.Width));
        Reset();
        console_.Screen().SetCursor(7, 12);
        // Printing is asked to start at element 1, counted from 0; "unused" would appear if the
        // routine took that number as counting from 1.
        const std::vector<String> lines{String("unused"), String(c.Line)};
        support::ScreenPrintLines(lines, 1, 1, c.FirstChar, c.Width, 0x1F);
        Expect(7, 12, c.Shown, 0x1F);
        ExpectScreen();
        ExpectCursor(7, 12);
    }
}

TEST_F(TextScreenTest, ScreenPrintLinesWritesConsecutiveElementsDownFromTheCursor) {
    // With first character 2 and width 6, "first line" gives "irst l", and "2nd" gives "nd" and
    // four blanks. "zero" and "fourth" border the three elements asked for and must not appear.
    const std::vector<String> lines{String("zero"), String("first line"), String("2nd"),
                                    String("third"), String("fourth")};
    console_.Screen().SetCursor(10, 30);
    support::ScreenPrintLines(lines, 1, 3, 2, 6, 0x31);
    Expect(10, 30, "irst l", 0x31);
    Expect(11, 30, "nd    ", 0x31);
    Expect(12, 30, "hird  ", 0x31);
    ExpectScreen();
    ExpectCursor(10, 30);
}

TEST_F(TextScreenTest, ScreenPrintLinesWithKeepAttributeChangesOnlyCharacters) {
    const std::vector<String> lines{String(), String("keep"), String("colours")};
    // All three values have the low byte 0xFF, which ScreenPrintLines takes as keeping the
    // colours.
    for (std::int16_t keep : {std::int16_t{-1}, std::int16_t{255}, std::int16_t{511}}) {
        SCOPED_TRACE("attribute " + std::to_string(keep));
        Reset();
        console_.Screen().SetCursor(2, 1);
        support::ScreenPrintLines(lines, 1, 2, 1, 8, keep);
        Expect(2, 1, "keep    ");
        Expect(3, 1, "colours ");
        ExpectScreen();
    }
}

TEST_F(TextScreenTest, ScreenPrintLinesTakesTheLowByteOfAttributeAndRowCount) {
    const std::vector<String> lines{String("a"), String("b"), String("c")};
    console_.Screen().SetCursor(4, 4);
    support::ScreenPrintLines(lines, 0, 257, 1, 2, 0x21E);  // one row, attribute 0x1E
    Expect(4, 4, "a ", 0x1E);
    support::ScreenPrintLines(lines, 0, 256, 1, 2, 0x1E);  // no row at all
    ExpectScreen();
}

TEST_F(TextScreenTest, ScreenPrintLinesRunsPastColumn80IntoTheNextRow) {
    const std::vector<String> lines{String("ABCDEFG"), String("hijklmn")};
    console_.Screen().SetCursor(3, 77);
    // Four cells, columns 77 to 80, remain in row 3, so the last three characters go on into row
    // 4. The second string still starts 80 cells after the first, at row 4, column 77.
    support::ScreenPrintLines(lines, 0, 2, 1, 7, 0x47);
    Expect(3, 77, "ABCD", 0x47);
    Expect(4, 1, "EFG", 0x47);    // the first row's end ...
    Expect(4, 77, "hijk", 0x47);  // ... and the second row one row length on
    Expect(5, 1, "lmn", 0x47);
    ExpectScreen();
}

TEST_F(TextScreenTest, ScreenPrintLinesWritesNothingOutsideTheScreenOrTheArray) {
    const std::vector<String> lines{String("last row"), String("below"), String("further")};
    console_.Screen().SetCursor(25, 75);
    // Six cells are left from column 75 to the end of the screen, so "last r" is all that fits of
    // a width of 200; the other two strings would start below row 25.
    support::ScreenPrintLines(lines, 0, 3, 1, 200, 0x1F);
    Expect(25, 75, "last r", 0x1F);
    // Asked for 5 rows with only two elements from the first one: the rows without a string
    // are left alone.
    console_.Screen().SetCursor(1, 1);
    support::ScreenPrintLines(lines, 1, 5, 1, 3, 0x1F);
    Expect(1, 1, "bel", 0x1F);
    Expect(2, 1, "fur", 0x1F);
    // Element 7 is past the three in the array, so nothing is printed and rows 1 and 2 keep what
    // the last call wrote.
    support::ScreenPrintLines(lines, 7, 2, 1, 3, 0x1F);
    ExpectScreen();
}

// --- ScreenPrint -----------------------------------------------------------------------------

TEST_F(TextScreenTest, ScreenPrintWritesAtTheCursorAndLeavesItThere) {
    console_.Screen().SetCursor(6, 76);
    support::ScreenPrint("", 0x1F);
    ExpectScreen();
    support::ScreenPrint("overflow", 0x1F);
    Expect(6, 76, "overf", 0x1F);
    Expect(7, 1, "low", 0x1F);
    console_.Screen().SetCursor(9, 10);
    support::ScreenPrint("kept", -1);
    Expect(9, 10, "kept");
    console_.Screen().SetCursor(25, 79);
    support::ScreenPrint("end of screen", 0x70);
    Expect(25, 79, "en", 0x70);
    ExpectScreen();
    ExpectCursor(25, 79);
}

// --- colours ---------------------------------------------------------------------------------

TEST(Colors, JoinAndSplitMatchTheAttributeBits) {
    struct Case {
        std::int16_t Foreground, Background, Attribute;
    };
    // Foregrounds 16 to 31 are 0 to 15 with the blink bit: 31 on 0 is 15 + 128 = 143, and 31 on 7
    // adds 7 * 16 = 112 to make 255.
    for (const Case& c : {Case{15, 1, 31}, Case{1, 7, 113}, Case{16, 0, 128}, Case{31, 0, 143},
                          Case{0, 7, 112}, Case{8, 0, 8}, Case{31, 7, 255}}) {
        SCOPED_TRACE(std::to_string(c.Foreground) + " on " + std::to_string(c.Background));
        EXPECT_EQ(support::JoinColor(c.Foreground, c.Background), c.Attribute);
        std::int16_t f = -99, b = -99;
        support::SplitColor(c.Attribute, f, b);
        EXPECT_EQ(f, c.Foreground);
        EXPECT_EQ(b, c.Background);
    }
    // Only the bits that the attribute has room for count.
    EXPECT_EQ(support::JoinColor(1, 15), 113);
    // 63 keeps 15 and the blink bit worth 16, which becomes 128; 9 keeps its low three bits, 1,
    // worth 16 in the attribute: 159 in all.
    EXPECT_EQ(support::JoinColor(63, 9), 128 + 15 + 16);
}

TEST(Colors, JoinAndSplitRoundTripOverEveryValue) {
    // 32 foregrounds and 8 backgrounds give 256 pairs, as many as an attribute byte has values.
    for (std::int16_t f = 0; f <= 31; ++f) {
        for (std::int16_t b = 0; b <= 7; ++b) {
            std::int16_t f2 = -1, b2 = -1;
            const std::int16_t attribute = support::JoinColor(f, b);
            // Blink is bit 7, background bits 4-6, foreground bits 0-3.
            EXPECT_EQ(attribute, (f >= 16 ? 0x80 : 0) | (b << 4) | (f % 16));
            support::SplitColor(attribute, f2, b2);
            EXPECT_EQ(f2, f) << f << " on " << b;
            EXPECT_EQ(b2, b) << f << " on " << b;
        }
    }
    // The other direction: splitting an attribute and joining the parts must lose no bit. The
    // counter has to be wider than a byte, since an 8-bit one could never pass 255 and the loop
    // would not end.
    for (std::int16_t a = 0; a <= 255; ++a) {
        std::int16_t f = -1, b = -1;
        support::SplitColor(a, f, b);
        EXPECT_EQ(support::JoinColor(f, b), a) << a;
    }
}

}  // namespace
