// The terminal writer on a pipe, whose reader the test controls: all bytes in order however
// slowly they are taken, a bounded wait on a reader that takes nothing, an ending signal that
// stops the wait at once, a failing descriptor, and the descriptor's flags as they were.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "console/terminal/output/terminal_writer.h"
#include "console/terminal/terminal_session.h"

namespace console {
namespace {

using Clock = std::chrono::steady_clock;

struct Pipe {
    int Read = -1;
    int Write = -1;
    Pipe() {
        int fds[2];
        EXPECT_EQ(pipe(fds), 0);
        Read = fds[0];
        Write = fds[1];
    }
    ~Pipe() {
        close(Read);
        close(Write);
    }
    // Fills the pipe until it takes nothing more.
    void Fill() const {
        int flags = fcntl(Write, F_GETFL);
        fcntl(Write, F_SETFL, flags | O_NONBLOCK);
        std::string chunk(4096, 'f');
        while (write(Write, chunk.data(), chunk.size()) > 0) {
        }
        fcntl(Write, F_SETFL, flags);
    }
};

std::string Pattern(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
    return bytes;
}

std::atomic<bool> ending{false};
bool EndingSet() { return ending.load(); }

class TerminalWriter : public ::testing::Test {
 protected:
    void SetUp() override {
        ending = false;
        SetEndingCheck(EndingSet);
    }
    void TearDown() override { SetEndingCheck(nullptr); }
};

// Four times what the pipe holds, taken by a reader that keeps stopping: every byte arrives,
// in order, and a blocking descriptor is blocking again afterwards.
TEST_F(TerminalWriter, EveryByteArrivesInOrderThroughASlowReader) {
    Pipe p;
    const std::string bytes = Pattern(4 * 65536 + 123);
    std::string got;
    std::thread reader([&] {
        char buffer[3000];
        while (got.size() < bytes.size()) {
            ssize_t n = read(p.Read, buffer, sizeof buffer);
            if (n <= 0) break;
            got.append(buffer, static_cast<std::size_t>(n));
            if (got.size() % 7 == 0) std::this_thread::yield();
        }
    });
    EXPECT_EQ(WriteToTerminal(p.Write, bytes), WriteEnd::Done);
    reader.join();
    EXPECT_EQ(got, bytes);
    EXPECT_EQ(fcntl(p.Write, F_GETFL) & O_NONBLOCK, 0);
}

// A reader that takes nothing: the wait ends at its bound, and an ending signal ends a wait
// without a bound, unless the write is one that must not stop for it (the give-back).
TEST_F(TerminalWriter, AFullTerminalIsWaitedForWithinTheLimit) {
    struct Case {
        const char* Name;
        WriteLimit Limit;
        bool Ending;
        WriteEnd Expected;
        int AtLeastMs;
        int AtMostMs;
    };
    const Case cases[] = {
        {"bounded", {150, true}, false, WriteEnd::GaveUp, 140, 1000},
        {"ending, no bound", {-1, true}, true, WriteEnd::GaveUp, 0, 200},
        {"ending, bound, not to stop for it", {150, false}, true, WriteEnd::GaveUp, 140, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Pipe p;
        p.Fill();
        ending = c.Ending;
        const auto start = Clock::now();
        EXPECT_EQ(WriteToTerminal(p.Write, "more", c.Limit), c.Expected);
        const auto took =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
        EXPECT_GE(took.count(), c.AtLeastMs);
        EXPECT_LT(took.count(), c.AtMostMs);
        EXPECT_EQ(fcntl(p.Write, F_GETFL) & O_NONBLOCK, 0);
    }
}

// An ending signal that comes while a frame sits in write() for a full terminal ends it: the
// handler marks the ending and interrupts the write, as the console's handlers do. The
// descriptor is blocking again afterwards.
void OnTestEnding(int) {
    ending = true;
    InterruptTerminalWrite();
}

TEST_F(TerminalWriter, AnEndingThatComesDuringTheWriteEndsIt) {
    struct sigaction action {};
    struct sigaction old {};
    action.sa_handler = OnTestEnding;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGUSR2, &action, &old);
    Pipe p;
    p.Fill();
    const pthread_t writer = pthread_self();
    std::atomic<bool> done{false};
    // Sent until the write has given up: the first may come before the write has begun.
    std::thread signaller([&] {
        while (!done) {
            pthread_kill(writer, SIGUSR2);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    const auto start = Clock::now();
    EXPECT_EQ(WriteToTerminal(p.Write, "more"), WriteEnd::GaveUp);
    done = true;
    signaller.join();
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(1000));
    EXPECT_EQ(fcntl(p.Write, F_GETFL) & O_NONBLOCK, 0);
    sigaction(SIGUSR2, &old, nullptr);
}

// A descriptor that another program left non-blocking stays so; one that cannot be written is
// gone at once.
TEST_F(TerminalWriter, FlagsStayAndAFailingDescriptorIsGone) {
    Pipe p;
    fcntl(p.Write, F_SETFL, fcntl(p.Write, F_GETFL) | O_NONBLOCK);
    EXPECT_EQ(WriteToTerminal(p.Write, "bytes"), WriteEnd::Done);
    EXPECT_NE(fcntl(p.Write, F_GETFL) & O_NONBLOCK, 0);
    char got[5];
    EXPECT_EQ(read(p.Read, got, sizeof got), 5);
    EXPECT_EQ(std::string(got, 5), "bytes");

    int readOnly = open("/dev/null", O_RDONLY);
    ASSERT_GE(readOnly, 0);
    EXPECT_EQ(WriteToTerminal(readOnly, "bytes"), WriteEnd::Gone);
    close(readOnly);
}

// The terminal session's own bytes (the bell, the take-over after a stop) wait for a full
// terminal only while no ending signal waits to be acted on: the ending gives the terminal
// back at once, not once their own bound is over.
TEST_F(TerminalWriter, TheSessionsBellGivesUpForAnEnding) {
    Pipe keys;
    Pipe p;
    TerminalOptions options;
    options.InputFd = keys.Read;
    options.OutputFd = p.Write;
    options.TermName = "xterm-256color";
    options.Rows = 25;
    options.Columns = 80;
    options.RequireTerminal = false;
    std::string whyNot;
    auto session = TerminalSession::Open(options, whyNot);
    ASSERT_TRUE(session) << whyNot;
    p.Fill();
    ending = true;
    const auto start = Clock::now();
    session->Bell();
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(500));
    // Emptied, the pipe takes the give-back at once.
    fcntl(p.Read, F_SETFL, O_NONBLOCK);
    char drain[4096];
    while (read(p.Read, drain, sizeof drain) > 0) {
    }
}

}  // namespace
}  // namespace console
