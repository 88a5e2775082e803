// Text from outside in messages: whatever a terminal could act on is written as \xhh, and
// nothing else changes.
#include <gtest/gtest.h>

#include <string>

#include "console/quoted_name.h"

namespace {

TEST(QuotedText, ControlsAndBrokenUtf8AreWrittenOutReadableTextStays) {
    struct Case {
        std::string Text;
        std::string Quoted;
    };
    const Case cases[] = {
        {"games", "games"},
        {std::string("a\nb\x1b[2J\x7f\x00", 9), "a\\x0ab\\x1b[2J\\x7f\\x00"},
        // UTF-8 stays readable, the C1 control CSI (U+009B) does not, nor a byte of a
        // sequence that is not UTF-8 (Latin-1 in a UTF-8 message, a cut sequence).
        {"Spiele/\xc3\xa4 \xe2\x95\x94", "Spiele/\xc3\xa4 \xe2\x95\x94"},
        {"\xc2\x9b"
         "31m",
         "\\xc2\\x9b31m"},
        {"caf\xe9 \xff \xe2\x95", "caf\\xe9 \\xff \\xe2\\x95"},
        {"\x9b"
         "2J",
         "\\x9b2J"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(console::QuotedText(c.Text), c.Quoted);
        EXPECT_EQ(console::QuotedName(c.Text), "'" + c.Quoted + "'");
    }
}

}  // namespace
