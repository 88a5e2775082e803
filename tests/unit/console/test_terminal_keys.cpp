// Keys read from the terminal: a burst of key sequences longer than one read, taken while the
// program works on the keys before it, is still the same keys; only an Escape that nothing
// follows in time is the Escape key.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "console/console.h"
#include "console/file_services.h"
#include "emulated_terminal.h"
#include "tests/common/temp_folder.h"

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

// Nothing read ahead of the document lasts from one key to the next: a key typed ahead comes
// without a wait for the terminal, and the file is still read as it is after it.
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
    EXPECT_EQ(firstBytes(), "first text");
    int fd = ::open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, "FIRST", 5, 0), 5);
    ::close(fd);
    EXPECT_EQ(terminal.Console().WaitKey(), "b");
    EXPECT_EQ(firstBytes(), "FIRST text");
    EXPECT_TRUE(CloseHandle(handle).Ok());
}

// The wait for a key is a read that blocks until the key comes, and a signal still ends it at
// once: the resize is acted on (the screen drawn again) long before the key that ends the wait
// is typed, whichever thread takes the signal. The descriptor is blocking again afterwards.
TEST(TerminalKeys, ASignalEndsTheWaitForAKeyWhicheverThreadTakesIt) {
    for (bool onTheWaitingThread : {true, false}) {
        SCOPED_TRACE(onTheWaitingThread ? "taken by the waiting thread" : "taken by another");
        EmulatedTerminal terminal("xterm-256color", 25, 80);
        terminal.Present();
        const pthread_t waiting = pthread_self();
        std::atomic<bool> drawnBeforeTheKey{false};
        std::thread other([&] {
            // Long enough for the wait to have begun; a signal before it is seen as well.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            const off_t before = terminal.OutputSize();
            pthread_kill(onTheWaitingThread ? waiting : pthread_self(), SIGWINCH);
            for (int tries = 0; tries < 500 && terminal.OutputSize() == before; ++tries) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            drawnBeforeTheKey = terminal.OutputSize() > before;
            terminal.Type("a");
        });
        EXPECT_EQ(terminal.Console().WaitKey(), "a");
        other.join();
        EXPECT_TRUE(drawnBeforeTheKey) << "the resize waited for the key";
        EXPECT_EQ(fcntl(terminal.InputFd(), F_GETFL) & O_NONBLOCK, 0);
    }
}

double ThreadCpuSeconds() {
    rusage used{};
    getrusage(RUSAGE_THREAD, &used);
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(used.ru_utime) + seconds(used.ru_stime);
}

// A terminal that someone made non-blocking cannot be waited for in a read: the program waits
// for it in the kernel all the same, without spinning, and leaves it as it found it.
TEST(TerminalKeys, ANonBlockingTerminalIsWaitedForWithoutSpinning) {
    EmulatedTerminal terminal("xterm-256color", 25, 80);
    const int flags = fcntl(terminal.InputFd(), F_GETFL);
    ASSERT_EQ(fcntl(terminal.InputFd(), F_SETFL, flags | O_NONBLOCK), 0);
    std::thread typist([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        terminal.Type("a");
    });
    const double before = ThreadCpuSeconds();
    EXPECT_EQ(terminal.Console().WaitKey(), "a");
    const double used = ThreadCpuSeconds() - before;
    typist.join();
    EXPECT_LT(used, 0.1) << "the wait spun";
    EXPECT_NE(fcntl(terminal.InputFd(), F_GETFL) & O_NONBLOCK, 0);
}

}  // namespace
}  // namespace console
