// File access by handle on small fixture files: block reads and their line ends, positions,
// the error numbers of opening, closing and device failures, and the calls each read costs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "console/file_services.h"
#include "support/file_handle.h"
#include "tests/common/program_state.h"
#include "tests/unit/support/file_handle_fixture.h"

namespace {

using namespace file_handle_test;

TEST_F(FileHandle, BlockReadsFollowLineEnds) {
    const ReadCase cases[] = {
        {"two short lines", "abc\r\nde\r\n", {{"abc", 0, 5}, {"de", 0, 4}, {"", 62, 0}}},
        {"200 characters in three pieces",
         Repeat('x', 200) + "\r\n",
         {{Repeat('x', 82), 83, 82},
          {Repeat('x', 82), 83, 82},
          {Repeat('x', 36), 0, 38},
          {"", 62, 0}}},
        {"last line without line end", "ab\r\ncd", {{"ab", 0, 4}, {"cd", 0, 2}, {"", 62, 0}}},
        {"Ctrl-Z after the last line end", "ab\r\n\x1A", {{"ab", 0, 4}, {"", 0, 1}, {"", 62, 0}}},
        {"empty lines", "\r\n\r\nx", {{"", 0, 2}, {"", 0, 2}, {"x", 0, 1}, {"", 62, 0}}},
        {"line of exactly 82", Repeat('y', 82) + "\r\n", {{Repeat('y', 82), 83, 82}, {"", 0, 2}}},
        {"Ctrl-Z before the carriage return", "a\x1A\r\nb", {{"a", 0, 4}, {"b", 0, 1}}},
        {"only one Ctrl-Z is dropped", "a\x1A\x1A\r\n", {{"a\x1A", 0, 5}, {"", 62, 0}}},
        {"Ctrl-Z inside a line stays",
         "a\x1A"
         "b\r\n",
         {{"a\x1A"
           "b",
           0, 5}}},
        {"Ctrl-Z ending a full block",
         Repeat('q', 81) + kCtrlZ + "rest\r\n",
         {{Repeat('q', 81), 83, 82}, {"rest", 0, 6}}},
        {"empty file", "", {{"", 62, 0}, {"", 62, 0}}},
    };
    for (const ReadCase& c : cases) ExpectBlocksInEveryEncoding(folder, c);
}

// A line feed alone ends a line, and so does a carriage return that no line feed follows; two
// line ends in a row hold one empty line.
TEST_F(FileHandle, LineFeedOrCarriageReturnAloneEndsALine) {
    const ReadCase cases[] = {
        {"line feeds", "ab\ncd\n", {{"ab", 0, 3}, {"cd", 0, 3}, {"", 62, 0}}},
        {"carriage returns", "ab\rcd\r", {{"ab", 0, 3}, {"cd", 0, 3}, {"", 62, 0}}},
        {"a carriage return, then a byte", "ab\rxy", {{"ab", 0, 3}, {"xy", 0, 2}, {"", 62, 0}}},
        {"line feed inside a CR LF document", "a\nb\r\n", {{"a", 0, 2}, {"b", 0, 3}}},
        {"mixed", "a\r\nb\nc\rd", {{"a", 0, 3}, {"b", 0, 2}, {"c", 0, 2}, {"d", 0, 1}}},
        {"CR CR LF", "a\r\r\nb", {{"a", 0, 2}, {"", 0, 2}, {"b", 0, 1}, {"", 62, 0}}},
        {"LF LF", "a\n\nb", {{"a", 0, 2}, {"", 0, 1}, {"b", 0, 1}}},
        {"CR CR", "a\r\rb", {{"a", 0, 2}, {"", 0, 1}, {"b", 0, 1}}},
        {"LF CR", "a\n\rb", {{"a", 0, 2}, {"", 0, 1}, {"b", 0, 1}}},
        {"Ctrl-Z before a line feed", "a\x1A\nb", {{"a", 0, 3}, {"b", 0, 1}}},
        {"line of exactly 82, then LF",
         Repeat('y', 82) + "\n",
         {{Repeat('y', 82), 83, 82}, {"", 0, 1}}},
    };
    for (const ReadCase& c : cases) ExpectBlocksInEveryEncoding(folder, c);
}

// A line end on the block's last byte: a CR there takes an LF that comes first in the next
// block along, and leaves any other byte to the next read.
TEST_F(FileHandle, LineEndOnTheBlocksLastByte) {
    const std::string z = Repeat('z', 81);
    const ReadCase cases[] = {
        {"CR, then LF", z + "\r\nw", {{z, 0, 83}, {"w", 0, 1}, {"", 62, 0}}},
        {"CR, then another byte", z + "\rw", {{z, 0, 82}, {"w", 0, 1}, {"", 62, 0}}},
        {"CR, then CR LF", z + "\r\r\nw", {{z, 0, 82}, {"", 0, 2}, {"w", 0, 1}}},
        {"CR, then the end of the file", z + "\r", {{z, 0, 82}, {"", 62, 0}}},
        {"LF", z + "\nw", {{z, 0, 82}, {"w", 0, 1}}},
        {"LF, then LF", z + "\n\nw", {{z, 0, 82}, {"", 0, 1}, {"w", 0, 1}}},
        {"Ctrl-Z, then CR and LF in the next block",
         Repeat('z', 80) + kCtrlZ + "\r\nw",
         {{Repeat('z', 80), 0, 83}, {"w", 0, 1}}},
    };
    for (const ReadCase& c : cases) ExpectBlocksInEveryEncoding(folder, c);
}

TEST_F(FileHandle, BufferHoldsTheBytesReadAndSetsTheBlockSize) {
    std::int16_t handle = Open("abc\r\nde\r\n");
    String buffer(82, '.');
    FileReadBlock(handle, buffer);
    EXPECT_EQ(console::ToStd(buffer), "abc\r\nde\r\n" + Repeat('.', 73));

    String small(4, ' ');
    support::FileSeek(handle, 0);
    EXPECT_EQ(console::ToStd(FileReadBlock(handle, small)), "abc");
    EXPECT_EQ(console::ToStd(FileReadBlock(handle, small)), "de");
    EXPECT_EQ(FileErrorCode(), 0);

    String none;
    std::uint64_t reads = console::HandleCalls().Reads;
    EXPECT_EQ(console::ToStd(FileReadBlock(handle, none)), "");
    EXPECT_EQ(FileErrorCode(), 83);
    EXPECT_EQ(console::HandleCalls().Reads, reads);
}

TEST_F(FileHandle, PositionsSurviveTheEndTestAndTheLength) {
    std::int16_t handle = Open("abc\r\nde\r\n");
    String buffer(82, ' ');
    FileReadBlock(handle, buffer);
    EXPECT_EQ(FileAtEnd(handle), 0);
    EXPECT_EQ(support::FileLength(handle), 9);
    EXPECT_EQ(console::ToStd(FileReadBlock(handle, buffer)), "de");
    EXPECT_EQ(FileAtEnd(handle), -1);
    EXPECT_EQ(FileErrorCode(), 0);

    support::FileSeek(handle, 5);
    EXPECT_EQ(console::ToStd(FileReadBlock(handle, buffer)), "de");
    support::FileSeek(handle, 100);  // beyond the end is accepted; nothing is read there
    EXPECT_EQ(FileErrorCode(), 0);
    EXPECT_EQ(console::ToStd(FileReadBlock(handle, buffer)), "");
    EXPECT_EQ(FileErrorCode(), 62);
    support::FileSeek(handle, -1);
    EXPECT_EQ(FileErrorCode(), 81);
}

TEST_F(FileHandle, LengthOfAnEmptyFileIsZero) {
    std::int16_t handle = Open("");
    EXPECT_EQ(support::FileLength(handle), 0);
    EXPECT_EQ(FileErrorCode(), 0);
    EXPECT_EQ(FileAtEnd(handle), -1);
    EXPECT_EQ(FileErrorCode(), 0);
}

// A sparse file of 3 GB: its length does not fit the 32-bit result.
TEST_F(FileHandle, LengthBeyond32BitsIsAFailure) {
    std::int16_t handle = Open("abc\r\n");
    std::filesystem::resize_file(folder.Path() / "DOC.TXT", std::uintmax_t{3} << 30);
    EXPECT_EQ(support::FileLength(handle), -1);
    EXPECT_EQ(FileErrorCode(), 81);
    String buffer(82, ' ');
    EXPECT_EQ(console::ToStd(FileReadBlock(handle, buffer)), "abc");
}

TEST_F(FileHandle, EveryFileOperationClearsTheErrorNumberAndOnlyThey) {
    std::int16_t handle = Open("abc\r\n");
    const std::function<void()> operations[] = {
        [&] { support::FileSeek(handle, 0); },
        [&] { FileAtEnd(handle); },
        [&] { support::FileLength(handle); },
        [&] {
            String buffer(82, ' ');
            FileReadBlock(handle, buffer);
        },
    };
    for (const auto& operation : operations) {
        support::SetFileError(14);
        EXPECT_EQ(support::FileFailed(), -1);
        operation();
        EXPECT_EQ(FileErrorCode(), 0);
        EXPECT_EQ(support::FileFailed(), 0);
        EXPECT_EQ(FileErrorCode(), 0);  // reading it does not change it
    }
}

struct OpenCase {
    const char* Name;
    std::string FileName;
    int Error;
    bool AsksTheSystem;
};

TEST_F(FileHandle, OpenFailuresGiveTheirNumbers) {
    std::filesystem::create_directory(folder.Path() / "sub");
    ASSERT_EQ(::mkfifo((folder.Path() / "pipe").c_str(), 0600), 0);
    const OpenCase cases[] = {
        {"missing file", "NOSUCH.TXT", 53, true},
        {"missing folder", "nodir/x.txt", 76, true},
        {"64 characters are a name", Repeat('n', 64), 53, true},
        {"65 characters are not", Repeat('n', 65), 64, false},
        {"empty name", "", 64, false},
        {"folder", "sub", 75, true},
        {"FIFO without a writer: no wait", "pipe", 75, true},
        {"device", "/dev/null", 75, true},
    };
    for (const OpenCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::int16_t handle = 7;
        std::uint64_t opens = console::HandleCalls().Opens;
        FileOpen(c.FileName, handle);
        EXPECT_EQ(handle, -1);
        EXPECT_EQ(FileErrorCode(), c.Error);
        EXPECT_EQ(console::HandleCalls().Opens - opens, c.AsksTheSystem ? 1u : 0u);
    }
}

TEST_F(FileHandle, NameIsFoundWithoutRegardToCase) {
    folder.Write("manual.txt", "first\r\n");
    FileOpen("MANUAL.TXT", file.Handle);
    ASSERT_EQ(FileErrorCode(), 0);
    String buffer(82, ' ');
    EXPECT_EQ(console::ToStd(FileReadBlock(file.Handle, buffer)), "first");
}

// Runs `probe` in a child process and gives back its exit status; `unprivileged` runs it as
// an unprivileged user when the tests run as root (root may open any file).
int RunInChild(const std::function<int()>& probe, bool unprivileged) {
    pid_t child = ::fork();
    if (child == 0) {
        constexpr uid_t kNobody = 65534;
        if (unprivileged && ::geteuid() == 0 &&
            (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) {
            _exit(255);
        }
        _exit(probe());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 254;
}
int RunUnprivileged(const std::function<int()>& probe) { return RunInChild(probe, true); }

// Handles 3 and 4 are standard devices that FileClose refuses; with those descriptors free, a
// document must still get a handle that closes, and the descriptors stay free.
TEST_F(FileHandle, DocumentNeverGetsAStandardHandle) {
    folder.Write("DOC.TXT", "x\r\n");
    int status = RunInChild(
        [] {
            for (int fd = 3; fd < 64; ++fd) ::close(fd);
            std::int16_t handle = -1;
            FileOpen("DOC.TXT", handle);
            if (FileErrorCode() != 0 || handle <= 4) return 1;
            if (::fcntl(3, F_GETFD) != -1 || ::fcntl(4, F_GETFD) != -1) return 2;
            FileClose(handle);
            return FileErrorCode() == 0 ? 0 : 3;
        },
        false);
    EXPECT_EQ(status, 0);
}

TEST_F(FileHandle, ReadOnlyFileOpensAndUnreadableFileGives75) {
    std::filesystem::permissions(folder.Path(), std::filesystem::perms(0755));
    auto readOnly = folder.Write("READONLY.TXT", "kept\r\n");
    auto unreadable = folder.Write("SECRET.TXT", "hidden\r\n");
    std::filesystem::permissions(readOnly, std::filesystem::perms(0444));
    std::filesystem::permissions(unreadable, std::filesystem::perms(0200));
    // The child answers the file error number, or 100 when it opened and read the line.
    auto probe = [](const char* name) {
        return [name] {
            std::int16_t handle = -1;
            FileOpen(name, handle);
            if (FileErrorCode() != 0) return static_cast<int>(FileErrorCode());
            String buffer(82, ' ');
            return console::ToStd(FileReadBlock(handle, buffer)) == "kept" ? 100 : 101;
        };
    };
    EXPECT_EQ(RunUnprivileged(probe("READONLY.TXT")), 100);
    EXPECT_EQ(RunUnprivileged(probe("SECRET.TXT")), 75);
}

TEST_F(FileHandle, StandardHandlesAreNeverClosed) {
    for (std::int16_t handle = 0; handle <= 4; ++handle) {
        SCOPED_TRACE(handle);
        std::uint64_t closes = console::HandleCalls().Closes;
        FileClose(handle);
        EXPECT_EQ(FileErrorCode(), 52);
        EXPECT_EQ(console::HandleCalls().Closes, closes);
    }
    EXPECT_NE(::fcntl(2, F_GETFD), -1);
    support::FileSeek(0, 0);
    EXPECT_EQ(FileErrorCode(), 52);
}

TEST_F(FileHandle, ClosingTwiceOrNoFileGives52) {
    std::int16_t handle = Open("x");
    FileClose(handle);
    EXPECT_EQ(FileErrorCode(), 0);
    FileClose(handle);
    EXPECT_EQ(FileErrorCode(), 52);
    file.Handle = -1;
    FileClose(-1);
    EXPECT_EQ(FileErrorCode(), 52);
}

// The kernel answers a read of unmapped memory through /proc/self/mem with an I/O error: a
// device failure, which ends the read at once with the read fault of the critical table.
TEST_F(FileHandle, DeviceFailureTakesTheCriticalErrorPath) {
    FileOpen("/proc/self/mem", file.Handle);
    ASSERT_EQ(FileErrorCode(), 0);
    String buffer(82, ' ');
    EXPECT_EQ(console::ToStd(FileReadBlock(file.Handle, buffer)), "");
    EXPECT_EQ(FileErrorCode(), 57);
    EXPECT_EQ(FileAtEnd(file.Handle), -1);
    EXPECT_EQ(FileErrorCode(), 57);
}

TEST(FileErrorTables, CodesBeyondTheTablesUseTheirLastEntry) {
    const struct {
        int Code;
        int Dos;
        int Critical;
    } rows[] = {
        {0, 0, 70},    {2, 53, 71},    {5, 75, 57},     {9, 127, 27},
        {10, 127, 25}, {12, 127, 57},  {13, 127, 127},  {19, 64, 127},
        {32, 87, 127}, {33, 127, 127}, {200, 127, 127},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Code);
        EXPECT_EQ(support::DosErrorNumber(row.Code), row.Dos);
        EXPECT_EQ(support::CriticalErrorNumber(row.Code), row.Critical);
    }
    EXPECT_EQ(support::CriticalErrorNumber(0x0102), 71);  // only the low byte counts
}

// One read per block, and one relative move only where the line end lies inside the block
// but does not end it; a CR that ends the block costs one more read of the byte after it, and a
// move back when that byte is no LF.
TEST_F(FileHandle, ABlockReadCostsOneReadAndAtMostOneMove) {
    const struct {
        const char* Name;
        std::string Bytes;
        std::uint64_t Reads;
        std::uint64_t Seeks;
    } cases[] = {
        {"short line", "abc\r\nde\r\n", 1, 1},
        {"line feed alone", "abc\nde\n", 1, 1},
        {"line end closes the block", Repeat('a', 80) + "\r\nb", 1, 0},
        {"line feed closes the block", Repeat('a', 81) + "\nb", 1, 0},
        {"CR closes the block, LF next", Repeat('a', 81) + "\r\nb", 2, 0},
        {"CR closes the block, another byte next", Repeat('a', 81) + "\rb", 2, 1},
        {"CR closes the block and the file", Repeat('a', 81) + "\r", 2, 0},
        {"no line end in a full block", Repeat('a', 90), 1, 0},
        {"last line without line end", "abc", 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        OpenedFile opened;
        folder.Write("COUNT.TXT", c.Bytes);
        FileOpen("COUNT.TXT", opened.Handle);
        String buffer(82, ' ');
        console::HandleCallCounts before = console::HandleCalls();
        FileReadBlock(opened.Handle, buffer);
        EXPECT_EQ(console::HandleCalls().Reads - before.Reads, c.Reads);
        EXPECT_EQ(console::HandleCalls().Seeks - before.Seeks, c.Seeks);
    }
}

}  // namespace
