// The output-stream scanner: what passes as terminal control and what counts as a stray byte.
#include <gtest/gtest.h>

#include "tests/e2e/raw_stream.h"

namespace e2e {
namespace {

struct StreamCase {
    std::string_view name;
    std::string_view bytes;
    StreamRules rules;
    // Number of entries StrayBytes must return: the two bytes of an overlong sequence count as 2,
    // while a CSI cut off by the end of the input counts as 1.
    std::size_t strays;
};

// The first flag admits UTF-8 multi-byte characters, the second a lone bell. A bell that ends a
// title string passes even with the second flag off.
constexpr StreamRules kUtf8{true, false};
constexpr StreamRules kAscii{false, false};
constexpr StreamRules kWithBell{true, true};

// Literals are split after \x1b where a digit follows, because a hex escape would otherwise
// swallow the 7 or 8.
const StreamCase kCases[] = {
    {"text and line ends", "plain text\r\n\tx\bY", kUtf8, 0},
    {"colours and charset shifts", "\x1b[1;37;44m\x1b(0q\x1b(B\x1b)0\x0eq\x0f\x1b[?1049h", kUtf8,
     0},
    {"keypad and index",
     "\x1b=\x1b>\x1bM\x1b"
     "7\x1b"
     "8",
     kUtf8, 0},
    {"title string", "\x1b]0;title\a\x1b]2;t\x1b\\", kUtf8, 0},
    {"UTF-8 box characters", "\xe2\x95\x94\xe2\x95\x90\xc3\xa9", kUtf8, 0},
    {"UTF-8 where the locale is not", "\xc3\xa9", kAscii, 2},
    {"truncated UTF-8", "a\xc3", kUtf8, 1},
    {"overlong UTF-8", "\xc0\xaf", kUtf8, 2},
    {"bell not expected", "a\ab", kUtf8, 1},
    {"bell expected", "a\ab", kWithBell, 0},
    {"escape before a control byte", "\x1b\x1cz", kUtf8, 2},
    {"unfinished CSI", "\x1b[12", kUtf8, 1},
    {"delete and other control bytes", "\x7f\x01\x1a\x1f", kUtf8, 4},
};

TEST(RawStream, TellsTerminalControlFromStrayBytes) {
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        auto strays = StrayBytes(c.bytes, c.rules);
        std::string listed;
        for (const auto& s : strays) listed += s + "\n";
        EXPECT_EQ(strays.size(), c.strays) << listed;
    }
}

TEST(RawStream, NamesTheOffendingOffset) {
    auto strays = StrayBytes("ok\x01", kUtf8);
    ASSERT_EQ(strays.size(), 1u);
    // The offset counts from zero; the bytes are in hex, with the stray one bracketed after the
    // two before it.
    EXPECT_EQ(strays[0], "offset 2: 6f 6b [01]");
}

}  // namespace
}  // namespace e2e
