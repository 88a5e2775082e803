// The renderer's own expansion of parameterized capabilities against curses' (tiparm): the
// same bytes and the length of them, for the plain forms it expands itself and the others it
// hands to curses.
#include <gtest/gtest.h>

#include <string>

#include "console/terminal_capabilities.h"
#include "console/terminal_curses.h"

// After curses.h, which it needs.
#include <term.h>

namespace {

TEST(CapabilityFormat, ExpandsAsCursesDoes) {
    const char* formats[] = {
        "\x1b[%i%p1%d;%p2%dH",                        // xterm's cup
        "\x1b[%p1%dG",                                // hpa, from 0
        "\x1b[%i%p1%dd",                              // vpa, from 1
        "\x1b[%p1%dX",                                // ech
        "\x1b[%i%p1%d;%p2%dr",                        // csr
        "%p1%d%%",                                    // a literal percent sign after a parameter
        "\x1b[%p2%d;%p1%dH",                          // the parameters the other way round
        "\x1b[%i%p1%d;%p2%dH$<5>",                    // with padding: curses expands it
        "%p1%d.%p1%d.%p1%d.%p1%d.%p1%d.%p1%d.%p2%d",  // more pieces than it holds itself
        "\x1b[%p1%{1}%+%dG",                          // arithmetic: curses expands it
    };
    for (const char* format : formats) {
        SCOPED_TRACE(format);
        console::CapabilityFormat capability{std::string(format)};
        for (auto [first, second] : {std::pair{0, 0}, {4, 79}, {24, 7}, {9, 99}, {123, 5}}) {
            std::string expected = tiparm(format, first, second);
            // Padding is resolved, not sent as written.
            if (auto at = expected.find("$<"); at != std::string::npos) expected.erase(at);
            EXPECT_EQ(capability.Format(first, second), expected) << first << ", " << second;
            EXPECT_EQ(capability.Length(first, second), expected.size());
        }
    }
    EXPECT_TRUE(console::CapabilityFormat{}.Empty());
    EXPECT_EQ(console::CapabilityFormat{std::string()}.Format(3, 4), "");
}

}  // namespace
