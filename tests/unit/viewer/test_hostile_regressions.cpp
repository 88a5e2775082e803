// A manual whose longest line is as long as a string can be (32,767 characters): the sideways
// shift stops at the last column a 16-bit column number can name, instead of wrapping round to
// a negative one (which blanked the window and put the diamond on the frame's corner).
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "viewer_fixture.h"

namespace {

using console::ExtendedKey;
namespace scan = console::scan;

class LongestPossibleLine : public testing_support::ViewerFixture {};

TEST_F(LongestPossibleLine, RightStopsAtTheLastColumnThatCanBeNamed) {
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

}  // namespace
