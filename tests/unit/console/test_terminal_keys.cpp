// Keys read from the terminal: a burst of key sequences longer than one read, taken while the
// program works on the keys before it, is still the same keys; only an Escape that nothing
// follows in time is the Escape key.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "console/console.h"
#include "emulated_terminal.h"

namespace console {
namespace {

using emulation::EmulatedTerminal;

TEST(TerminalKeys, ASequenceSplitByTheReadIsOneKeyHoweverLongTheKeysBeforeItTake) {
    EmulatedTerminal terminal("xterm-256color", 25, 80);
    const std::string right = "\x1b[C";
    std::string burst;
    for (int k = 0; k < 150; ++k) burst += right;  // 450 bytes: more than one read takes
    terminal.Type(burst);
    const std::string expected = ExtendedKey(scan::kRight);
    for (int k = 0; k < 150; ++k) {
        SCOPED_TRACE("key " + std::to_string(k + 1));
        ASSERT_EQ(terminal.Console().WaitKey(), expected);
        // Each key takes the program a while, together far longer than the escape delay.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // A lone Escape is still Escape once the delay is over.
    terminal.Type("\x1b");
    EXPECT_EQ(terminal.Console().WaitKey(), "\x1b");
}

}  // namespace
}  // namespace console
