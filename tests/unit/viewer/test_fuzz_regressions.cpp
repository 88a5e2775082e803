// Faults that fuzzing of the whole viewer brought out, kept as unit tests of the viewer run as
// the shell runs it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "viewer/viewer_state.h"
#include "viewer_fixture.h"

namespace {

using console::ExtendedKey;

class SearchInAnyWindow : public testing_support::ViewerFixture {};

// A match below the window moves the window so that the matching line shows, highlighted.
// Where the window has room, the line before the match stays in view above it; a window of
// one row shows the matching line alone (it once showed only the line before, and the match
// was nowhere on the screen).
TEST_F(SearchInAnyWindow, AMatchBelowTheWindowIsShownAndHighlighted) {
    const struct {
        std::int16_t Height;
        int MatchRow;  // window row of the matching line, 1 = top
    } cases[] = {{1, 1}, {2, 2}, {3, 2}, {5, 2}};
    std::string document;
    for (int k = 1; k <= 12; ++k)
        document += (k == 7 ? "xx foo" : "line " + std::to_string(k)) + "\r\n";
    folder.Write("MANUAL.TXT", document);
    for (const auto& c : cases) {
        SCOPED_TRACE("window of " + std::to_string(c.Height) + " rows");
        SetUp();
        height = c.Height;
        con.AddKeys({ExtendedKey(console::scan::kF3), "f", "o", "o", "\r"});
        ASSERT_FALSE(View());  // the viewer waits for the next key
        for (int row = 1; row <= c.Height; ++row) {
            const int screenRow = 1 + row;
            const std::string shown = con.Text(screenRow, 2, 6);
            if (row == c.MatchRow) {
                EXPECT_EQ(shown, "xx foo");
                for (int column = 2; column <= 7; ++column) {
                    EXPECT_EQ(con.AttributeAt(screenRow, column), column >= 5 ? 112 : 31)
                        << "column " << column;
                }
            } else {
                EXPECT_NE(shown, "xx foo") << "row " << row;
            }
        }
        TearDown();
    }
}

// A search for a text that occurs nowhere ends with "Match not found!" wherever it starts. A
// window of one row can stand on line 699, the last line that can be shown; a search starting
// there once never ended, as the line after its start is never reached (the search wraps to
// line 1 from there). Were it to loop again, this test would hang until the test run's
// timeout stops it.
TEST_F(SearchInAnyWindow, ATextThatOccursNowhereIsReportedFromTheLastLine) {
    const std::int16_t heights[] = {1, 2, 22};
    folder.Write("MANUAL.TXT", testing_support::NumberedDocument(750));
    for (std::int16_t h : heights) {
        SCOPED_TRACE("window of " + std::to_string(h) + " rows");
        SetUp();
        height = h;
        con.AddKeys({ExtendedKey(console::scan::kEnd), ExtendedKey(console::scan::kF3), "z", "z",
                     "z", "\r"});
        ASSERT_FALSE(View());  // the message waits for a key
        EXPECT_EQ(viewer::State().NextLine, 700);
        EXPECT_EQ(con.Text(5, 32, 16), "Match not found!");
        TearDown();
    }
}

class ShortDocument : public testing_support::ViewerFixture {};

// In a document shorter than the window, End, Home and PgUp put the window on lines 1 to 22,
// and the start of line 23 below it was never recorded. A search that reads a line leaves the
// file inside the document; Down and PgDn must still find no text below the window, and the
// window must stay on the document's lines (it once scrolled on into lines read from wherever
// the file stood).
TEST_F(ShortDocument, NoTextFollowsTheWindowAfterASearch) {
    namespace scan = console::scan;
    const struct {
        const char* Name;
        int Before;  // puts the window on lines 1 to 22
        int After;   // would read below the window
    } cases[] = {
        {"End, search, Down", scan::kEnd, scan::kDown},
        {"End, search, PgDn", scan::kEnd, scan::kPgDn},
        {"Home, search, PgDn", scan::kHome, scan::kPgDn},
        {"PgUp, search, Down", scan::kPgUp, scan::kDown},
    };
    folder.Write("MANUAL.TXT", "alpha\r\nbeta\r\ngamma\r\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        SetUp();
        // The search finds the H of alpha on line 1 and leaves the file just after that line.
        con.AddKeys(
            {ExtendedKey(c.Before), ExtendedKey(scan::kF3), "h", "\r", ExtendedKey(c.After)});
        ASSERT_FALSE(View());  // the viewer waits for the next key
        const std::string rows[] = {"alpha", "beta", "gamma"};
        for (int row = 1; row <= 22; ++row) {
            std::string expected = row <= 3 ? rows[row - 1] : "";
            expected.resize(78, ' ');
            EXPECT_EQ(con.Text(1 + row, 2, 78), expected) << "row " << row;
        }
        TearDown();
    }
}

}  // namespace
