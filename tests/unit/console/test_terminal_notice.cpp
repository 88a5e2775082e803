// The too-small notice: when it is shown, and that its words fit, centred, in any size.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "console/terminal/output/terminal_notice.h"

namespace console {
namespace {

// Checks the two functions behind the notice: one decides from rows and columns whether the
// terminal is too small, the other lays the words out as placed lines. Both limits are tried on
// their own, since 23 x 80 and 24 x 79 each miss by just one. The layout is then compared with
// sums worked out here.
TEST(TerminalNotice, ShownOnlyBelowEightyByTwentyFour) {
    struct Case {
        int Rows, Columns;
        bool TooSmall;
    };
    const Case cases[] = {
        {25, 80, false}, {24, 80, false}, {60, 200, false}, {23, 80, true},
        {24, 79, true},  {20, 60, true},  {1, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Columns << " x " << c.Rows);
        EXPECT_EQ(TerminalTooSmall(c.Rows, c.Columns), c.TooSmall);
    }
}

TEST(TerminalNotice, NamesBothSizesOnOneCentredLineWhereItFits) {
    auto lines = LayOutNotice(20, 60);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].Text, "Please enlarge the terminal to 80 x 24 (now 60 x 20)");
    EXPECT_EQ(lines[0].Row, 9);     // (20 - 1) / 2
    EXPECT_EQ(lines[0].Column, 4);  // (60 - 52) / 2
}

TEST(TerminalNotice, WrapsAtBlanksAndStaysInsideNarrowTerminals) {
    const std::string text = "Please enlarge the terminal to 80 x 24 (now ";
    struct Case {
        int Rows, Columns;
    };
    // Rows come first. The last two are too narrow even for "Please", so only size and centring
    // are checked there.
    const Case cases[] = {{23, 79}, {10, 20}, {12, 12}, {3, 40}, {2, 5}, {1, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Columns << " x " << c.Rows);
        std::string expected =
            text + std::to_string(c.Columns) + " x " + std::to_string(c.Rows) + ")";
        auto lines = LayOutNotice(c.Rows, c.Columns);
        ASSERT_FALSE(lines.empty());
        ASSERT_LE(lines.size(), static_cast<std::size_t>(c.Rows));
        std::string joined;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const NoticeLine& line = lines[i];
            int width = static_cast<int>(line.Text.size());
            EXPECT_LE(width, c.Columns);
            EXPECT_EQ(line.Column, (c.Columns - width) / 2) << line.Text;
            EXPECT_EQ(line.Row, lines[0].Row + static_cast<int>(i));
            joined += (i == 0 ? "" : " ") + line.Text;
        }
        int top = lines[0].Row;
        int bottom = c.Rows - 1 - lines.back().Row;
        // An odd number of spare rows cannot be halved: three lines in 10 rows leave 7, so 3 above
        // and 4 below is accepted.
        EXPECT_LE(std::abs(top - bottom), 1);
        // Wide enough for every word and tall enough for every line: the lines are the text
        // broken only at blanks.
        if (c.Columns >= 12 && c.Rows >= 3) {
            EXPECT_EQ(joined, expected);
        }
    }
    // With no cells at all the layout must give no lines, not one of zero width.
    EXPECT_TRUE(LayOutNotice(0, 0).empty());
}

}  // namespace
}  // namespace console
