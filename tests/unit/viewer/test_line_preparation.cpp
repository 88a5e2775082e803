// Tab expansion and the filter, against literal expectations and a column-counting reference.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "reference_document.h"
#include "viewer/line_preparation.h"

namespace {

using console::String;
using console::ToStd;
using console::ToString;

std::string Blanks(std::size_t n) { return std::string(n, ' '); }

// PrepareLine changes its argument in place, so this works on its own copy and returns the result
// for comparison. The view carries its length, which lets a text with a code 0 inside arrive here
// whole.
std::string Prepared(std::string_view text, std::int16_t filter) {
    String line = ToString(text);
    viewer::PrepareLine(line, filter);
    return ToStd(line);
}

TEST(LinePreparation, TabsReachTheNextStopEveryEightColumns) {
    using namespace std::string_literals;
    // A tab always yields at least one blank. After 7 characters it fills column 8 alone, giving 1
    // blank; after 8 characters the stop is already reached, so it fills columns 9 to 16.
    const struct {
        const char* Name;
        // Texts holding a code 0 need the s suffix: a std::string built from a plain literal would
        // end at the code 0, and the case would test something shorter.
        std::string Text;
        std::string Expected;
    } cases[] = {
        {"empty", "", ""},
        {"a tab b", "a\tb", "a" + Blanks(7) + "b"},
        {"tab at position 1", "\tx", Blanks(8) + "x"},
        {"two tabs at the start", "\t\tx", Blanks(16) + "x"},
        {"8 characters then a tab", "12345678\tx", "12345678" + Blanks(8) + "x"},
        {"7 characters then a tab", "1234567\tx", "1234567 x"},
        {"tab at the end", "ab\t", "ab" + Blanks(6)},
        {"a tab cuts the line at code 0", "a\0b\tc"s, "a"},
        {"code 0 after the tab cuts there too", "\tb\0c"s, Blanks(8) + "b"},
        {"without a tab code 0 stays", "a\0b"s, "a\0b"s},
        {"no tab", "plain text", "plain text"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Prepared(c.Text, 0), c.Expected);
        // With filter 0 the prepared line must equal the bare expansion at width 8, so both are
        // held to one expectation.
        EXPECT_EQ(ToStd(viewer::ExpandTabs(ToString(c.Text), 8)), c.Expected);
    }
}

// Every line of tabs and letters up to 10 characters, at tab widths 1 to 9.
TEST(LinePreparation, ExpansionAgreesWithColumnCounting) {
    for (std::int16_t width = 1; width <= 9; ++width) {
        for (int length = 0; length <= 10; ++length) {
            // Each value of bits is one pattern of tabs, bit i standing for position i. Length 3
            // with bits 5 gives tab, b, tab. Lengths 0 to 10 make 2,047 texts for each width.
            for (int bits = 0; bits < (1 << length); ++bits) {
                std::string text;
                // The letter depends on its position, so a lost or misplaced character shows up in
                // the comparison.
                for (int i = 0; i < length; ++i) text += (bits >> i) & 1 ? '\t' : 'a' + i;
                const String original = ToString(text);
                String expanded = viewer::ExpandTabs(original, width);
                ASSERT_EQ(ToStd(expanded), testing_support::ReferenceExpand(text, width))
                    << "width " << width << ", bits " << bits << ", length " << length;
                // ExpandTabs returns a new string and must leave its argument as it was.
                ASSERT_EQ(ToStd(original), text);
            }
        }
    }
}

std::string Times(std::string_view piece, std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) out += piece;
    return out;
}

// A line is expanded whenever its expansion fits in a string, however much room its tabs could
// have taken at most (every tab 8 blanks); one whose expansion passes 32,767 characters throws.
TEST(LinePreparation, ALineWhoseExpansionFitsIsExpanded) {
    // Seven letters and a tab take 8 columns, but 15 if the tab is counted as 8 blanks. By that
    // count 2,184 pieces make 32,760 and 2,185 make 32,775, past the limit, though the real
    // expansion is only 17,480.
    const struct {
        const char* Name;
        std::string Text;
        bool Fits;
    } cases[] = {
        {"2,184 times 7 letters and a tab", Times("abcdefg\t", 2184), true},
        {"2,185 times 7 letters and a tab", Times("abcdefg\t", 2185), true},
        {"4,095 times: 32,760 columns", Times("abcdefg\t", 4095), true},
        {"4,095 tabs and 7 letters: exactly 32,767", Times("\t", 4095) + "abcdefg", true},
        {"4,095 tabs and 8 letters", Times("\t", 4095) + "abcdefgh", false},
        {"4,096 tabs", Times("\t", 4096), false},
        {"a tab in column 32,760 of a long line", std::string(32760, 'a') + "\t", false},
        {"a tab in column 32,759 of a long line", std::string(32759, 'a') + "\t", true},
        {"5,000 tabs", Times("\t", 5000), false},
        {"an overlong expansion after code 0 is cut away",
         std::string("a\0", 2) + Times("\t", 5000), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string expected = testing_support::ReferenceExpand(c.Text);
        // Checks the table against the reference first, so a wrong Fits value is not mistaken for
        // a fault in the viewer.
        ASSERT_EQ(expected.size() <= 32767, c.Fits) << "the reference itself";
        if (c.Fits) {
            EXPECT_EQ(Prepared(c.Text, 0), expected);
            // The filter replaces characters one for one, so only the length is compared here.
            EXPECT_EQ(Prepared(c.Text, -1).size(), expected.size());
        } else {
            EXPECT_THROW(Prepared(c.Text, 0), std::length_error);
        }
    }
}

// Clearing bit 7 takes 128 off a code: 205 becomes 77, the letter M. 137 becomes 9, a tab, but
// expansion is already over by then, so it turns into a single blank.
TEST(LinePreparation, FilterClearsBit7ThenBlanksControls) {
    const struct {
        const char* Name;
        std::string Text;
        std::string Filtered;  // Filter nonzero
        std::string Plain;     // Filter 0
    } cases[] = {
        {"double line becomes M", "\xCD", "M", "\xCD"},
        {"137 becomes a tab and is blanked, not expanded", "a\x89z", "a z", "a\x89z"},
        {"carriage return and line feed inside a line", "a\rb\nc", "a b c", "a\rb\nc"},
        {"127 is no control character", "\x7F", "\x7F", "\x7F"},
        {"controls other than the tab", "\x01\x1F", "  ", "\x01\x1F"},
        {"tab is expanded before the filter", "\t\xC1", Blanks(8) + "A", Blanks(8) + "\xC1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Prepared(c.Text, -1), c.Filtered);
        // Any nonzero filter value must act alike, not just -1.
        EXPECT_EQ(Prepared(c.Text, 1), c.Filtered);
        EXPECT_EQ(Prepared(c.Text, 0), c.Plain);
        EXPECT_EQ(c.Filtered.size(), testing_support::ReferenceExpand(c.Text).size());
    }
}

}  // namespace
