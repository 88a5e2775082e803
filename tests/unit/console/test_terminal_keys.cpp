// Keys read from the terminal: a burst of key sequences longer than one read, taken while the
// program works on the keys before it, is still the same keys; only an Escape that nothing
// follows in time is the Escape key.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "common/temp_folder.h"
#include "console/console.h"
#include "console/handle_files.h"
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

// What was read ahead of the document lasts from key to key only while no change of the file
// is reported. A key typed ahead comes without a wait for the terminal, and the reports are
// still looked at before it is handed out.
TEST(TerminalKeys, AChangedFileIsReadAfreshEvenForAKeyTypedAhead) {
    EmulatedTerminal terminal("xterm-256color", 25, 80);
    testing_support::TempFolder folder;
    auto path = folder.Write("MANUAL.TXT", "first text\r\n");
    int handle = -1;
    ASSERT_TRUE(OpenHandle("MANUAL.TXT", handle).Ok());
    auto firstBytes = [&] {
        std::int64_t position = 0;
        SeekHandle(handle, 0, SeekFrom::Start, position);
        std::string bytes(10, '\0');
        std::size_t got = 0;
        EXPECT_TRUE(ReadHandle(handle, bytes.data(), bytes.size(), got).Ok());
        bytes.resize(got);
        return bytes;
    };
    EXPECT_EQ(firstBytes(), "first text");
    terminal.Type("ab");
    EXPECT_EQ(terminal.Console().WaitKey(), "a");
    auto reads = HandleCalls().SystemReads;
    EXPECT_EQ(firstBytes(), "first text");
    if (FileChangeDescriptor() >= 0) {
        EXPECT_EQ(HandleCalls().SystemReads, reads) << "unchanged: read ahead before the key";
    }
    int fd = ::open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, "FIRST", 5, 0), 5);
    ::close(fd);
    EXPECT_EQ(terminal.Console().WaitKey(), "b");
    EXPECT_EQ(firstBytes(), "FIRST text");
    EXPECT_TRUE(CloseHandle(handle).Ok());
}

}  // namespace
}  // namespace console
