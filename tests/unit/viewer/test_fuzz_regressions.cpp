// Faults that fuzzing of the whole viewer brought out, kept as unit tests of the viewer run as
// the shell runs it.
#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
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

}  // namespace
