// Capabilities with parameters, filled in by terminfo and kept once made: every pair of
// parameters gets its own bytes (a kept form must never stand in for another), padding is
// resolved rather than sent as written, and a terminal that lacks a control gives nothing.
#include <gtest/gtest.h>

#include <string>

#include "console/terminal/common/terminal_capabilities.h"

namespace {

class Capabilities : public ::testing::Test {
 protected:
    void SetUp() override {
        std::string whyNot;
        ASSERT_TRUE(console::LoadTerminalDescription("vt100", -1, whyNot)) << whyNot;
    }
    void TearDown() override { console::UnloadTerminalDescription(); }
};

TEST_F(Capabilities, EachPairOfParametersHasItsOwnBytes) {
    console::CapabilityFormat address{"\x1b[%i%p1%d;%p2%dH"};
    struct Case {
        int Row;
        int Column;
        const char* Expected;
    };
    const Case cases[] = {
        {0, 0, "\x1b[1;1H"},   {4, 79, "\x1b[5;80H"}, {79, 4, "\x1b[80;5H"},   {0, 0, "\x1b[1;1H"},
        {24, 7, "\x1b[25;8H"}, {-1, 5, "\x1b[0;6H"},  {123, 5, "\x1b[124;6H"},
    };
    for (int round = 0; round < 2; ++round) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.Row) + ", " + std::to_string(c.Column));
            EXPECT_EQ(address.Format(c.Row, c.Column), c.Expected);
            EXPECT_EQ(address.Length(c.Row, c.Column), std::string(c.Expected).size());
        }
    }
    std::string out = "x";
    address.AppendTo(out, 2, 3);
    EXPECT_EQ(out, "x\x1b[3;4H");
}

TEST_F(Capabilities, PaddingIsResolvedAndMissingControlsAreEmpty) {
    // vt100's cup ends in $<5>: no padding characters at this speed, and never the text.
    EXPECT_EQ(console::CapabilityBytes("cup", 4, 9), "\x1b[5;10H");
    console::CapabilityFormat withPadding{"\x1b[%p1%dX$<5>"};
    EXPECT_EQ(withPadding.Format(3), "\x1b[3X");
    EXPECT_EQ(console::CapabilityBytes("ech", 3), "");  // vt100 cannot erase characters
    EXPECT_FALSE(console::StringCapability("ech"));
    EXPECT_TRUE(console::CapabilityFormat{}.Empty());
    EXPECT_EQ(console::CapabilityFormat{std::string()}.Format(3, 4), "");
}

TEST(TerminalDescription, UnknownTypesAreRefusedWithTheirName) {
    std::string whyNot;
    EXPECT_FALSE(console::LoadTerminalDescription("no-such-terminal-type", -1, whyNot));
    EXPECT_NE(whyNot.find("'no-such-terminal-type'"), std::string::npos) << whyNot;
    EXPECT_FALSE(console::StringCapability("cup"));
}

}  // namespace
