// The key loop on the headless console: where each key leaves the window, the sideways shift
// (up to the last column a line as long as a string can have), the two position diamonds, and
// the restart after printing.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "viewer_fixture.h"

namespace {

using console::ExtendedKey;
namespace scan = console::scan;

const std::string kDown = ExtendedKey(scan::kDown), kUp = ExtendedKey(scan::kUp);
const std::string kPgDn = ExtendedKey(scan::kPgDn), kPgUp = ExtendedKey(scan::kPgUp);
const std::string kHome = ExtendedKey(scan::kHome), kEnd = ExtendedKey(scan::kEnd);
const std::string kLeft = ExtendedKey(scan::kLeft), kRight = ExtendedKey(scan::kRight);
const std::string kCtrlLeft = ExtendedKey(scan::kCtrlLeft), kF1 = ExtendedKey(scan::kF1);

std::vector<std::string> Repeat(const std::string& key, int times) {
    return std::vector<std::string>(static_cast<std::size_t>(times), key);
}
std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> keys;
    for (const auto& part : parts) keys.insert(keys.end(), part.begin(), part.end());
    return keys;
}

class KeyLoop : public testing_support::ViewerFixture {};

TEST_F(KeyLoop, KeysMoveTheWindowToTheExpectedTopLine) {
    struct Case {
        const char* Name;
        int Lines;
        std::vector<std::string> Keys;
        int TopLine;  // 0: the document is shorter than the window
    };
    const Case cases[] = {
        {"first page", 100, {}, 1},
        {"Up and PgUp at the top", 100, {kUp, kPgUp, kUp}, 1},
        {"Down by three", 100, Repeat(kDown, 3), 4},
        {"PgUp from a top line of 5", 100, Join({Repeat(kDown, 4), {kPgUp}}), 1},
        {"PgDn twice", 100, {kPgDn, kPgDn}, 45},
        {"PgDn with fewer than a page left", 100,
         Join({{kPgDn, kPgDn, kPgDn}, Repeat(kDown, 3), {kPgDn}}), 79},
        {"Down stops at the last line", 30, Repeat(kDown, 12), 9},
        {"PgDn stops at the last page", 30, {kPgDn, kPgDn, kPgDn}, 9},
        {"End before the index is complete", 600, {kEnd}, 579},
        {"End then Up then Home", 600, {kEnd, kUp, kHome}, 1},
        {"End in a document longer than the table", 1000, {kEnd}, 678},
        {"Down at line 699 does nothing", 1000, {kEnd, kDown, kDown}, 678},
        {"PgDn cannot pass line 699", 1000, Join({{kEnd, kPgUp}, {kPgDn, kPgDn}}), 678},
        {"End on exactly a window of lines", 22, {kEnd, kDown, kPgDn}, 1},
        {"PgUp after End", 100, {kEnd, kPgUp}, 57},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        SetUp();
        folder.Write("MANUAL.TXT", testing_support::NumberedDocument(c.Lines));
        con.AddKeys(c.Keys);
        ASSERT_FALSE(View());
        for (int row = 1; row <= 22; ++row) {
            int expected = c.TopLine + row - 1;
            if (expected > c.Lines) expected = 0;
            ASSERT_EQ(LineOnRow(row), expected) << "window row " << row;
        }
        TearDown();
    }
}

TEST_F(KeyLoop, ShortDocumentShowsItsLinesThenBlankRows) {
    folder.Write("MANUAL.TXT", testing_support::NumberedDocument(3));
    con.AddKeys({kDown, kPgDn, kEnd});
    ASSERT_FALSE(View());
    EXPECT_EQ(LineOnRow(1), 1);
    EXPECT_EQ(LineOnRow(3), 3);
    for (int row = 4; row <= 22; ++row) EXPECT_EQ(con.Text(1 + row, 2, 78), std::string(78, ' '));
}

TEST_F(KeyLoop, SidewaysShiftStopsOneColumnPastTheLongestLine) {
    // Longest line 40 characters.
    std::string doc = "short\r\n" + std::string(39, 'a') + "Z\r\nend\r\n";
    folder.Write("MANUAL.TXT", doc);
    con.AddKeys(Repeat(kRight, 45));
    ASSERT_FALSE(View());
    EXPECT_EQ(viewer::State().LeftColumn, 41);
    for (int row = 1; row <= 22; ++row) EXPECT_EQ(con.Text(1 + row, 2, 78), std::string(78, ' '));

    SetUp();
    con.AddKeys(Join({Repeat(kRight, 39), {kLeft}}));
    ASSERT_FALSE(View());
    EXPECT_EQ(viewer::State().LeftColumn, 39);
    EXPECT_EQ(con.Text(3, 2, 3), "aZ ");
}

// A manual whose longest line is as long as a string can be (32,767 characters): the sideways
// shift stops at the last column a 16-bit column number can name, instead of wrapping round to
// a negative one (which blanked the window and put the diamond on the frame's corner).
TEST_F(KeyLoop, RightStopsAtTheLastColumnThatCanBeNamed) {
    constexpr int kLongest = std::numeric_limits<std::int16_t>::max();
    std::string line(kLongest - 1, 'x');
    line += 'Z';  // the line's last character
    folder.Write("manual.txt", line + "\r\n");
    const std::vector<std::string> rights(kLongest + 3, ExtendedKey(scan::kRight));
    con.AddKeys(rights);
    EXPECT_FALSE(View());
    EXPECT_EQ(viewer::State().LongestLine, kLongest);
    EXPECT_EQ(viewer::State().LeftColumn, kLongest);
    // The line's last character stands in the window's first column; the frame is whole.
    EXPECT_EQ(con.Text(2, 2, 2), "Z ");
    EXPECT_EQ(con.Text(24, 1, 1), "\xc8");  // the bottom left corner
}

TEST_F(KeyLoop, HomeAndCtrlLeftGoBackToTheFirstColumnAndEndKeepsIt) {
    folder.Write("MANUAL.TXT", testing_support::NumberedDocument(50));
    struct Case {
        std::vector<std::string> Keys;
        int LeftColumn;
    };
    const Case cases[] = {
        {{kRight, kRight, kCtrlLeft}, 1},
        {{kRight, kRight, kHome}, 1},
        {{kRight, kRight, kEnd}, 3},
        {{kLeft, kLeft}, 1},
    };
    for (const Case& c : cases) {
        SetUp();
        con.AddKeys(c.Keys);
        ASSERT_FALSE(View());
        EXPECT_EQ(viewer::State().LeftColumn, c.LeftColumn);
    }
}

TEST_F(KeyLoop, HorizontalDiamondFollowsTheShift) {
    // Longest line 38: the first carried-out key puts the diamond at offset 76 * 1 \ 38 = 2.
    folder.Write("MANUAL.TXT", std::string(38, 'x') + "\r\nshort\r\n");
    con.AddKey(kF1);
    ASSERT_FALSE(View());
    EXPECT_EQ(con.Text(24, 3, 5), std::string("\xB1\xB1\x04\xB1\xB1"));
    EXPECT_EQ(con.AttributeAt(24, 5), 113);

    SetUp();
    con.AddKeys(Repeat(kRight, 18));  // LeftColumn 19: 76 * 19 \ 38 = 38
    ASSERT_FALSE(View());
    EXPECT_EQ(con.Text(24, 41, 1), "\x04");
    EXPECT_EQ(con.Text(24, 3, 38), std::string(38, '\xB1'));
}

TEST_F(KeyLoop, VerticalDiamondWaitsForTheIndexThenFollowsTheTopLine) {
    folder.Write("MANUAL.TXT", testing_support::NumberedDocument(800));
    auto diamondRow = [this] {
        for (int row = 3; row <= 22; ++row) {
            if (con.Text(row, 80, 1) == "\x04") return row;
        }
        return 0;
    };
    // Keys come faster than the index: the diamond stays at its start.
    con.AddKeys({kPgDn, kPgDn});
    ASSERT_FALSE(View());
    EXPECT_EQ(diamondRow(), 3);

    // After End the index is complete: (678 * 20) \ 700 = 19, screen row 1 + 2 + 19.
    SetUp();
    con.AddKey(kEnd);
    ASSERT_FALSE(View());
    EXPECT_EQ(viewer::State().IndexedLines, 700);
    EXPECT_EQ(diamondRow(), 22);
    EXPECT_EQ(con.AttributeAt(22, 80), 113);
    EXPECT_EQ(con.Text(2, 80, 1), "\x18");
    EXPECT_EQ(con.Text(23, 80, 1), "\x19");
}

TEST_F(KeyLoop, PrintingRestartsTheViewerFromLineOne) {
    folder.Write("MANUAL.TXT", testing_support::NumberedDocument(100));
    // P opens the print menu; 3 returns from it at once.
    con.AddKeys({kPgDn, kRight, kRight, "p", "3"});
    ASSERT_FALSE(View());
    EXPECT_EQ(LineOnRow(1), 1);
    EXPECT_EQ(viewer::State().LeftColumn, 1);
    EXPECT_EQ(con.Text(1, 33, 14), "[ MANUAL.TXT ]");
    EXPECT_EQ(con.Text(25, 8, 10), "Use Arrow ");
    EXPECT_EQ(actionCode, 0);
}

TEST_F(KeyLoop, PrintedManualReachesThePrinterAndTheViewerComesBack) {
    folder.Write("MANUAL.TXT", testing_support::NumberedDocument(3));
    con.AddKeys({"P", "1"});
    ASSERT_FALSE(View());
    ASSERT_EQ(con.Recorder().Submitted().size(), 1u);
    EXPECT_EQ(con.Recorder().Submitted()[0],
              "\r\n\r\n\r\n\r\nLine 1 word\r\nLine 2 word word\r\nLine 3 word word word\r\n");
    EXPECT_EQ(LineOnRow(1), 1);
}

// Single-character keys other than P and Escape change nothing on the screen and carry out
// nothing (the diamond stays where the frame drew it). Ctrl+L is one of them for the window,
// but asks the console to send the whole screen again; the loop then goes on with the next key.
TEST_F(KeyLoop, SingleCharacterKeysAreIgnoredAndCtrlLSendsTheScreenAgain) {
    struct Case {
        const char* Name;
        std::string Key;
        int Repaints;
    };
    const Case kCases[] = {
        {"Ctrl+L", "\x0c", 1}, {"x", "x", 0},    {"Ctrl+A", "\x01", 0},    {"Ctrl+K", "\x0b", 0},
        {"Enter", "\r", 0},    {"Tab", "\t", 0}, {"Backspace", "\x7f", 0}, {"l", "l", 0},
    };
    const std::string document =
        std::string(38, 'x') + "\r\n" + testing_support::NumberedDocument(60);
    folder.Write("MANUAL.TXT", document);
    ASSERT_FALSE(View());
    std::vector<std::string> untouched;
    for (int row = 1; row <= 25; ++row) untouched.push_back(con.Row(row));

    for (const Case& c : kCases) {
        SCOPED_TRACE(c.Name);
        SetUp();
        folder.Write("MANUAL.TXT", document);
        con.AddKeys({c.Key, c.Key});
        const int repaintsBefore = con.Repaints();
        ASSERT_FALSE(View());
        EXPECT_EQ(con.Repaints() - repaintsBefore, 2 * c.Repaints);
        for (int row = 1; row <= 25; ++row) {
            EXPECT_EQ(con.Row(row), untouched[static_cast<std::size_t>(row - 1)]) << "row " << row;
        }

        SetUp();
        folder.Write("MANUAL.TXT", document);
        con.AddKeys({c.Key, kDown});
        ASSERT_FALSE(View());
        EXPECT_EQ(LineOnRow(1), 1);  // the document's line 2 is "Line 1"
        EXPECT_EQ(con.Text(24, 3, 3), std::string("\xB1\xB1\x04"));
    }
}

TEST_F(KeyLoop, EscapeRestoresTheScreenAndClosesTheDocument) {
    folder.Write("MANUAL.TXT", testing_support::NumberedDocument(100));
    for (int row = 1; row <= 24; ++row) {
        con.Locate(row, 1);
        con.SetColor(row % 16, row % 8);
        con.Print(std::string(80, static_cast<char>('A' + row)));
    }
    std::vector<std::string> before;
    for (int row = 1; row <= 24; ++row) before.push_back(con.Row(row));
    con.AddKeys({kPgDn, "x", "\x1b"});
    ASSERT_TRUE(View());
    for (int row = 1; row <= 24; ++row) {
        EXPECT_EQ(con.Row(row), before[static_cast<std::size_t>(row - 1)]);
        EXPECT_EQ(con.AttributeAt(row, 40), (row % 16) | ((row % 8) << 4));
    }
    EXPECT_EQ(con.Text(25, 8, 10), "Use Arrow ");  // the key-help line stays
    EXPECT_EQ(support::FileErrorCode(), 0);
    EXPECT_TRUE(viewer::State().WindowLines.empty());
    EXPECT_EQ(fileName, "MANUAL.TXT");
}

}  // namespace
