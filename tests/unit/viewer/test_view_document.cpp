// The viewer's frame and lifecycle on the headless console: the key-help line, the border with
// its tags and scroll bars cell for cell, the action codes, a failed opening and the memory
// guard.
#include <gtest/gtest.h>

#include <string>

#include "viewer_fixture.h"

namespace {

using console::ExtendedKey;

const std::string kKeyHelp =
    "       Use Arrow keys, PgUp, PgDn, Home, keys. Escape to end, P to print        ";

class ViewDocument : public testing_support::ViewerFixture {};

TEST_F(ViewDocument, FrameAndKeyHelpLineCellForCell) {
    folder.Write("MANUAL.TXT", testing_support::NumberedDocument(30));
    ASSERT_FALSE(View());
    std::string top = "\xC9\xCD[F3-Search]" + std::string(19, '\xCD') + "[ MANUAL.TXT ]" +
                      std::string(33, '\xCD') + "\xBB";
    ASSERT_EQ(top.size(), 80u);
    EXPECT_EQ(con.Row(1), top);
    EXPECT_EQ(con.Text(1, 3, 11), "[F3-Search]");
    EXPECT_EQ(con.Text(1, 33, 14), "[ MANUAL.TXT ]");
    std::string bottom = "\xC8\x1B\x04" + std::string(75, '\xB1') + "\x1A\xBC";
    EXPECT_EQ(con.Row(24), bottom);
    for (int row = 2; row <= 23; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(con.Text(row, 1, 1), "\xBA");
        char bar = row == 2 ? '\x18' : row == 23 ? '\x19' : row == 3 ? '\x04' : '\xB1';
        EXPECT_EQ(con.Text(row, 80, 1), std::string(1, bar));
        EXPECT_EQ(con.AttributeAt(row, 1), 31);
        EXPECT_EQ(con.AttributeAt(row, 80), 113);
        EXPECT_EQ(con.AttributeAt(row, 40), 31);
    }
    for (int col = 1; col <= 80; ++col) {
        EXPECT_EQ(con.AttributeAt(1, col), 31);
        // The bar between the bottom corners takes the bar colour; the corners stay.
        EXPECT_EQ(con.AttributeAt(24, col), col == 1 || col == 80 ? 31 : 113) << col;
        // The key-help line is 79 characters long.
        if (col < 80) {
            EXPECT_EQ(con.AttributeAt(25, col), 0x1F);
        }
    }
    EXPECT_EQ(con.Row(25), kKeyHelp);
    EXPECT_EQ(con.Text(2, 2, 7), "Line 1 ");
    EXPECT_FALSE(con.Screen().CursorVisible());
    EXPECT_EQ(con.Attribute(), 0x1F);  // the console colours stay bright white on blue
}

TEST_F(ViewDocument, NameIsTrimmedAndUpperCasedInTheCallersVariable) {
    folder.Write("MANUAL.TXT", "x\r\n");
    ASSERT_FALSE(View(0, "  manual.txt  "));
    EXPECT_EQ(fileName, "MANUAL.TXT");
    EXPECT_EQ(con.Text(1, 33, 14), "[ MANUAL.TXT ]");
}

// Names of n characters get their tag only while n + 6 < 80 and the search tag only while
// n + 17 < 80; names of 49 to 62 have the start of their tag covered by the search tag. None
// of these files exists: the opening fails and the frame stays drawn.
TEST_F(ViewDocument, NameTagAndSearchTagFollowTheNameLength) {
    for (int n : {0, 1, 48, 49, 62, 63, 73, 74}) {
        SCOPED_TRACE("name of " + std::to_string(n));
        SetUp();
        std::string name(static_cast<std::size_t>(n), 'N');
        ASSERT_TRUE(View(0, name));
        std::string top(80, '\xCD');
        top.front() = '\xC9';
        top.back() = '\xBB';
        if (n + 6 < 80) {
            top.replace(static_cast<std::size_t>((80 - n - 4) / 2 - 1),
                        static_cast<std::size_t>(n + 4), "[ " + name + " ]");
        }
        if (n + 17 < 80) top.replace(2, 11, "[F3-Search]");
        EXPECT_EQ(con.Row(1), top);
        EXPECT_NE(support::FileErrorCode(), 0);
    }
}

TEST_F(ViewDocument, SmallWindowsDrawTheirBorders) {
    struct Case {
        std::int16_t Width, Height;
        std::string RightBar;  // right border from text row 1 down
        std::string Bottom;
    };
    const Case cases[] = {
        {3, 1, "\xBA", "\xC8\x1B\x04\x1A\xBC"},
        {3, 2, "\xBA\xBA", "\xC8\x1B\x04\x1A\xBC"},
        {5, 3, "\x18\x04\x19", "\xC8\x1B\x04\xB1\xB1\x1A\xBC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Width) + " x " + std::to_string(c.Height));
        SetUp();
        folder.Write("MANUAL.TXT", testing_support::NumberedDocument(10));
        width = c.Width;
        height = c.Height;
        ASSERT_FALSE(View());
        std::string right;
        for (int r = 1; r <= c.Height; ++r) right += con.Text(1 + r, c.Width + 2, 1);
        EXPECT_EQ(right, c.RightBar);
        EXPECT_EQ(con.Text(c.Height + 2, 1, c.Width + 2), c.Bottom);
        TearDown();
    }
}

TEST_F(ViewDocument, ActionOneKeepsTheViewerOpenForLaterCalls) {
    folder.Write("MANUAL.TXT", testing_support::NumberedDocument(100));
    con.AddKeys({ExtendedKey(console::scan::kPgDn), "\x1b"});
    ASSERT_TRUE(View(1));
    EXPECT_EQ(actionCode, 3);
    EXPECT_EQ(LineOnRow(1), 23);  // the screen is left as it was
    EXPECT_GT(viewer::State().FileHandle, 4);

    // 3 resumes at the same position.
    con.AddKeys({ExtendedKey(console::scan::kDown), "\x1b"});
    ASSERT_TRUE(View(3));
    EXPECT_EQ(LineOnRow(1), 24);
    EXPECT_EQ(actionCode, 3);

    // 2 draws the frame again, the diamonds at their start, and resumes.
    con.Locate(1, 1);
    con.Print(std::string(80, '#'));
    con.AddKey("\x1b");
    ASSERT_TRUE(View(2));
    EXPECT_EQ(con.Text(1, 33, 14), "[ MANUAL.TXT ]");
    EXPECT_EQ(LineOnRow(1), 24);

    // 5 prints the key-help line, restores the screen and closes.
    ASSERT_TRUE(View(5));
    EXPECT_EQ(actionCode, 5);
    EXPECT_EQ(con.Row(2), std::string(80, ' '));
    EXPECT_EQ(con.Row(25), kKeyHelp);
    EXPECT_TRUE(viewer::State().WindowLines.empty());
}

// The codes between and beyond the named ones: every code above 2 but 5 resumes without the
// frame, and a code below 0 opens and keeps the viewer as 1 does.
TEST_F(ViewDocument, EachCodeAfterAnOpeningRunsTheStepsOfItsRange) {
    struct Case {
        std::int16_t Action;
        bool FrameAgain;
    };
    const Case cases[] = {{2, true}, {3, false}, {4, false}, {6, false}, {1000, false}};
    folder.Write("MANUAL.TXT", testing_support::NumberedDocument(100));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Action);
        SetUp();
        con.AddKeys({ExtendedKey(console::scan::kPgDn), "\x1b"});
        ASSERT_TRUE(View(1));
        con.Locate(1, 1);
        con.Print(std::string(80, '#'));
        con.AddKeys({ExtendedKey(console::scan::kDown), "\x1b"});
        ASSERT_TRUE(View(c.Action));
        EXPECT_EQ(actionCode, 3);
        EXPECT_EQ(LineOnRow(1), 24);  // resumed where the first call left the window
        EXPECT_EQ(con.Text(1, 33, 14) == "[ MANUAL.TXT ]", c.FrameAgain);
        TearDown();
    }

    SetUp();
    con.AddKeys({ExtendedKey(console::scan::kPgDn), "\x1b"});
    ASSERT_TRUE(View(-1));
    EXPECT_EQ(actionCode, 3);
    EXPECT_EQ(LineOnRow(1), 23);
    EXPECT_GT(viewer::State().FileHandle, 4);
}

TEST_F(ViewDocument, ResumingWithoutAnOpeningDoesNothingHarmful) {
    for (std::int16_t action : {2, 3, 4, 5}) {
        SCOPED_TRACE(action);
        SetUp();
        ASSERT_TRUE(View(action));
        EXPECT_EQ(con.Row(25), kKeyHelp);
    }
}

TEST_F(ViewDocument, MemoryGuardStopsTheFirstFillWithError14) {
    folder.Write("MANUAL.TXT", testing_support::NumberedDocument(30));
    // The window and the table take their share; far too little is left for a line.
    console::StringSpace::SetSize(console::StringSpace::Held() + 2100);
    ASSERT_TRUE(View());
    console::StringSpace::SetSize(console::kDefaultStringSpace);
    EXPECT_EQ(support::FileErrorCode(), 14);
    EXPECT_EQ(con.Text(1, 33, 14), "[ MANUAL.TXT ]");  // the frame stays drawn
    EXPECT_GT(viewer::State().FileHandle, 4);          // and the document open
}

TEST_F(ViewDocument, SecondCallAfterAClosedFirstOneStartsAfresh) {
    folder.Write("MANUAL.TXT", testing_support::NumberedDocument(100));
    con.AddKeys({ExtendedKey(console::scan::kPgDn), ExtendedKey(console::scan::kRight), "\x1b"});
    ASSERT_TRUE(View());
    con.AddKey("\x1b");
    ASSERT_TRUE(View());
    EXPECT_EQ(viewer::State().LeftColumn, 1);
    EXPECT_EQ(viewer::State().NextLine, 23);
    EXPECT_EQ(support::FileErrorCode(), 0);
}

}  // namespace
