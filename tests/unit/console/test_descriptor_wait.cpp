// The key wait's descriptor set: which descriptors are readable or hung up, a regular file
// among them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>

#include "console/terminal/descriptor_wait.h"

namespace console {
namespace {

struct Pipe {
    // EXPECT rather than ASSERT, because ASSERT returns from the function and cannot be used in a
    // constructor.
    Pipe() { EXPECT_EQ(::pipe(fds.data()), 0); }
    ~Pipe() {
        for (int fd : fds) {
            if (fd >= 0) ::close(fd);
        }
    }
    void CloseWriter() {
        ::close(fds[1]);
        // The -1 tells the destructor that this end is closed, so the number is not closed a
        // second time.
        fds[1] = -1;
    }
    std::array<int, 2> fds{-1, -1};
};

void ReadsAndHangUpsAreReportedByNumber(bool withRegularFile) {
    Pipe a, b;
    DescriptorWait wait;
    // Add hands out numbers in order, and number n is reported as bit 1 << n: the first pipe is 1,
    // the second 2, the file 4.
    EXPECT_EQ(wait.Add(a.fds[0]), 0);
    EXPECT_EQ(wait.Add(b.fds[0]), 1);
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    if (withRegularFile) {
        EXPECT_EQ(wait.Add(::fileno(file)), 2);
    }
    const std::uint32_t fileBit = withRegularFile ? 4u : 0u;  // a file is always readable

    DescriptorWait::Ready ready;
    // Wait returns true even when nothing is ready; the masks alone tell what happened.
    ASSERT_TRUE(wait.Wait(0, ready));
    EXPECT_EQ(ready.Readable, fileBit);
    EXPECT_EQ(ready.HungUp, 0u);

    ASSERT_EQ(::write(b.fds[1], "x", 1), 1);
    ASSERT_TRUE(wait.Wait(1000, ready));
    EXPECT_EQ(ready.Readable, 2u | fileBit);

    a.CloseWriter();
    // The unread byte in the second pipe still counts as ready, so this wait has something to
    // report at once.
    ASSERT_TRUE(wait.Wait(-1, ready));
    // Only single bits are tested from here on, which leaves open whether a hung-up pipe is also
    // reported as readable.
    EXPECT_EQ(ready.HungUp & 1u, 1u) << "the first pipe's writer is gone";
    EXPECT_EQ(ready.Readable & 2u, 2u) << "the byte is still there to read";
    std::fclose(file);
}

TEST(DescriptorWait, ReadsAndHangUpsAreReportedByNumber) {
    ReadsAndHangUpsAreReportedByNumber(false);
}

TEST(DescriptorWait, ARegularFileInTheSetIsPolledWithTheRest) {
    ReadsAndHangUpsAreReportedByNumber(true);
}

}  // namespace
}  // namespace console
