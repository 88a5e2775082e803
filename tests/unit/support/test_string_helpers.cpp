// The string and array helpers: pattern counting, rotating a run of window lines by one place,
// cleaning a line in place, and the two integer helpers.
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "support/string_helpers.h"

namespace {

using console::String;

// Lets the tables below be written as plain literals. The order is kept, which the rotation tests
// rely on.
std::vector<String> Strings(std::initializer_list<std::string_view> texts) {
    std::vector<String> strings;
    for (std::string_view text : texts) strings.push_back(console::ToString(text));
    return strings;
}

// The way back from Strings: standard strings can be compared directly with the expected lists.
std::vector<std::string> Texts(const std::vector<String>& strings) {
    std::vector<std::string> texts;
    for (const String& s : strings) texts.push_back(console::ToStd(s));
    return texts;
}

// After a match the search goes on behind its last character, so a character is counted in at most
// one match.
TEST(CountMatches, CountsNonOverlappingOccurrencesWithQuestionMarkForAnyByte) {
    struct Case {
        std::string_view Text, Pattern;
        int Count;
    };
    // "abababa" holds "aba" at offsets 0 and 4; the one at offset 2 overlaps and is not counted. A
    // question mark is a wildcard in the pattern but an ordinary character in the text, and an
    // empty pattern gives 0. The last case needs explicit lengths because its strings contain zero
    // bytes.
    const Case cases[] = {
        {"aaaa", "aa", 2},
        {"abababa", "aba", 2},
        {"abcdefg", "??", 3},
        {"hello", "?", 5},
        {"ab", "AB", 0},
        {"AB", "ab", 0},
        {"", "a", 0},
        {"abc", "", 0},
        {"", "", 0},
        {"ab", "abc", 0},
        {"abc", "abc", 1},
        {"axc ayc", "a?c", 2},
        {"?", "a", 0},
        {"a?c", "?", 3},
        {"abc", "a\?\?", 1},
        {"\tone\ttwo\t", "\t", 3},
        {"\x80\xFF\x80", "\x80", 2},
        {std::string_view("a\0b\0", 4), std::string_view("\0", 1), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("\"" + std::string(c.Pattern) + "\" in \"" + std::string(c.Text) + "\"");
        EXPECT_EQ(support::CountMatches(c.Text, c.Pattern), c.Count);
    }
}

TEST(CountMatches, CountsInTheLongestString) {
    // 32767 tabs are an odd number: pairs give 16383 matches and the last tab is left over. The
    // single tab brings the count to the largest 16-bit signed value.
    const String text(console::kMaxStringLength, '\t');
    EXPECT_EQ(support::CountMatches(text, "\t"), 32767);
    EXPECT_EQ(support::CountMatches(text, "\t\t"), 16383);
}

// N counts the steps, so N + 1 elements take part: First 1 with N 2 turns A, B, C into B, C, A. A
// zero or negative N, or a run that does not fit in the array, changes nothing.
TEST(ArrayScroll, UpRotatesTheRunTowardTheStart) {
    struct Case {
        std::size_t First;
        int N;
        std::vector<std::string> After;
    };
    const Case cases[] = {
        {1, 2, {"X", "B", "C", "A", "Y"}}, {0, 4, {"A", "B", "C", "Y", "X"}},
        {1, 3, {"X", "B", "C", "Y", "A"}}, {3, 1, {"X", "A", "B", "Y", "C"}},
        {1, 0, {"X", "A", "B", "C", "Y"}}, {1, -1, {"X", "A", "B", "C", "Y"}},
        {2, 3, {"X", "A", "B", "C", "Y"}},  // would reach past the array: nothing changes
        {5, 1, {"X", "A", "B", "C", "Y"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("first " + std::to_string(c.First) + ", n " + std::to_string(c.N));
        // The array is the first five strings of the block; "Z" lies just past its end.
        std::vector<String> block = Strings({"X", "A", "B", "C", "Y", "Z"});
        // The routine sees five of the six strings, so a run that went one too far would move "Z"
        // and fail the comparison.
        support::ArrayScrollUp(std::span<String>(block).first(5), c.First, c.N);
        std::vector<std::string> after = c.After;
        after.push_back("Z");
        EXPECT_EQ(Texts(block), after);
    }
}

// S enters at First, the run of N + 1 elements moves one place on, and the string pushed out at
// its end comes back in S. With First 1 and N 2, S takes the place of A, and C ends in S.
TEST(ArrayScroll, DownRotatesTheRunTowardTheEndThroughS) {
    struct Case {
        std::size_t First;
        int N;
        std::vector<std::string> After;
        std::string S;
    };
    // N 0 is no exchange with S: both the array and S stay. First 1 with N 4 would need element 5,
    // which does not exist, so S is kept there too.
    const Case cases[] = {
        {1, 2, {"X", "S", "A", "B", "Y"}, "C"},  {0, 4, {"S", "X", "A", "B", "C"}, "Y"},
        {3, 1, {"X", "A", "B", "S", "C"}, "Y"},  {1, 0, {"X", "A", "B", "C", "Y"}, "S"},
        {1, -2, {"X", "A", "B", "C", "Y"}, "S"}, {1, 4, {"X", "A", "B", "C", "Y"}, "S"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("first " + std::to_string(c.First) + ", n " + std::to_string(c.N));
        std::vector<String> block = Strings({"X", "A", "B", "C", "Y", "Z"});
        // S is rebuilt for each case because the call may replace its contents.
        String s = console::ToString("S");
        support::ArrayScrollDown(std::span<String>(block).first(5), c.First, s, c.N);
        std::vector<std::string> after = c.After;
        after.push_back("Z");
        EXPECT_EQ(Texts(block), after);
        EXPECT_EQ(console::ToStd(s), c.S);
    }
}

TEST(ArrayScroll, ExchangesTheStringsWithoutCopyingText) {
    // Lines too long to be held inside the string object itself, so each has its own text.
    std::vector<String> lines =
        Strings({std::string(40, 'a'), std::string(50, 'b'), std::string(60, 'c')});
    String s = console::ToString(std::string(70, 's'));
    // The addresses of the texts serve as identities: equal text at a new address would mean that
    // it had been copied.
    const char* texts[] = {lines[0].data(), lines[1].data(), lines[2].data()};
    const char* sText = s.data();
    const std::size_t held = console::StringSpace::Held();

    // Afterwards the order is second, third, first text. The next call starts from this order, so
    // its expected addresses depend on it.
    support::ArrayScrollUp(lines, 0, 2);
    EXPECT_EQ(lines[0].data(), texts[1]);
    EXPECT_EQ(lines[1].data(), texts[2]);
    EXPECT_EQ(lines[2].data(), texts[0]);
    support::ArrayScrollDown(lines, 0, s, 2);
    EXPECT_EQ(lines[0].data(), sText);
    EXPECT_EQ(lines[1].data(), texts[1]);
    EXPECT_EQ(lines[2].data(), texts[2]);
    EXPECT_EQ(s.data(), texts[0]);
    // Exchanging strings must leave the amount of held string space unchanged over both rotations.
    EXPECT_EQ(console::StringSpace::Held(), held);
}

// Both routines rewrite bytes without changing the length, so one table and one address check
// serve them.
TEST(LineCleaning, StripHighBitAndReplaceControlsChangeBytesInPlace) {
    struct Case {
        const char* Name;
        std::string_view Before;
        std::string_view R;  // the replacement of ReplaceControls
        bool Strip;          // StripHighBit instead
        std::string_view After;
    };
    // Stripping clears bit 7: 200 - 128 is 72, the letter H. That literal is split because A is a
    // hexadecimal digit and would otherwise join the escape. For control characters the first
    // character of R is used, or a blank if R is empty.
    const Case cases[] = {
        {"200 becomes 72, 65 stays",
         "\xC8"
         "A",
         "", true, "HA"},
        {"every high byte", "\x80\xFF\x7F", "", true, std::string_view("\0\x7F\x7F", 3)},
        {"empty strip", "", "", true, ""},
        {"tab to blank", "a\tb", "", false, "a b"},
        {"CR to x", "line\r", "xyz", false, "linex"},
        {"0 and 31 replaced, 32 127 128 kept", std::string_view("\0\x1F \x7F\x80", 5), "#", false,
         "## \x7F\x80"},
        {"empty replace", "", "x", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        String s = console::ToString(c.Before);
        const char* text = s.data();
        if (c.Strip) {
            support::StripHighBit(s);
        } else {
            support::ReplaceControls(s, c.R);
        }
        // The comparison goes by length and not by a terminator, so the zero byte that 0x80 turns
        // into counts as well.
        EXPECT_EQ(std::string_view(s), c.After);
        EXPECT_EQ(s.data(), text);  // changed where it lies
    }
}

TEST(Integers, MaxIntAndStringLength) {
    struct Pair {
        std::int16_t A, B, Max;
    };
    // The last two pairs are the extremes of the type. Their difference does not fit in 16 bits,
    // so choosing by the sign of a 16-bit difference would pick the wrong one.
    for (const Pair& p : {Pair{-1, -5, -1}, Pair{3, 3, 3}, Pair{-5, -1, -1}, Pair{0, 7, 7},
                          Pair{-32768, 32767, 32767}, Pair{32767, -32768, 32767}}) {
        SCOPED_TRACE(std::to_string(p.A) + ", " + std::to_string(p.B));
        EXPECT_EQ(support::MaxInt(p.A, p.B), p.Max);
    }
    EXPECT_EQ(support::StringLength(""), 0);
    // The zero byte is counted like any other, so the length cannot come from a search for a
    // terminator.
    EXPECT_EQ(support::StringLength(std::string_view("a\0b", 3)), 3);
    EXPECT_EQ(support::StringLength(String(console::kMaxStringLength, 'x')), 32767);
}

}  // namespace
