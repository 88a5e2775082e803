// The string space: what strings hold is taken from it and given back, no string grows past
// 32,767 bytes, and a space that runs out raises error 14.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <vector>

#include "console/numbered_error.h"
#include "console/string_space.h"

namespace {

using console::String;
using console::StringSpace;

// Puts the space's size back however a test ends.
class StringSpaceTest : public ::testing::Test {
 protected:
    void TearDown() override { StringSpace::SetSize(saved_); }

 private:
    // Read while the fixture is constructed, so before a test body can call SetSize.
    std::size_t saved_ = StringSpace::Size();
};

TEST_F(StringSpaceTest, FreeSpaceFallsAsStringsGrowAndComesBack) {
    const std::int32_t before = StringSpace::Free();
    {
        String text(1000, 'a');
        const std::int32_t holding = StringSpace::Free();
        // An upper bound, not an equality: a string may take more from the space than its length.
        EXPECT_LE(holding, before - 1000);
        text.append(3000, 'b');
        EXPECT_LE(StringSpace::Free(), before - 4000);
        String copy = text;
        // The copy is charged in full as well: two strings of 4,000 bytes.
        EXPECT_LE(StringSpace::Free(), before - 8000);
    }
    EXPECT_EQ(StringSpace::Free(), before);
}

TEST_F(StringSpaceTest, AStringHoldsAtMost32767Bytes) {
    String longest(32767, 'x');
    EXPECT_EQ(longest.size(), 32767u);
    EXPECT_THROW(longest.push_back('y'), std::length_error);
    EXPECT_EQ(longest.size(), 32767u);
    String grown(32000, 'x');
    // 32,000 + 768 is 32,768, one past the limit. The refused append must leave the string as it
    // was, or the 767 bytes below would not fit.
    EXPECT_THROW(grown.append(768, 'y'), std::length_error);
    EXPECT_NO_THROW(grown.append(767, 'y'));
}

TEST_F(StringSpaceTest, AnExhaustedSpaceRaisesError14) {
    // Counted on top of what is already held, so the first string leaves at most 2,000 bytes and
    // the second cannot fit.
    StringSpace::SetSize(StringSpace::Held() + 5000);
    String first(3000, 'a');
    try {
        String second(3000, 'b');
        FAIL() << "the space had no room for a second string";
    } catch (const console::NumberedError& e) {
        EXPECT_EQ(e.Number(), 14);
    }
    EXPECT_LT(StringSpace::Free(), 3000);
    // Had the refused string stayed charged, nothing would be free here.
    EXPECT_GT(StringSpace::Free(), 0);
}

TEST_F(StringSpaceTest, FreeSpaceIsNeverNegativeNorPastTheLargestNumber) {
    String held(2000, 'a');
    // Less than the string already holds; the shortfall reads as 0.
    StringSpace::SetSize(100);
    EXPECT_EQ(StringSpace::Free(), 0);
    // 6,442,450,944 bytes, more than an int32_t can report even after what is held is taken off.
    StringSpace::SetSize(std::size_t{3} << 31);
    EXPECT_EQ(StringSpace::Free(), std::numeric_limits<std::int32_t>::max());
}

}  // namespace
