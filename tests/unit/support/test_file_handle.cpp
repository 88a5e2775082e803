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

#include "common/temp_folder.h"
#include "console/file_services.h"
#include "support/file_handle.h"

namespace {

using console::String;
using support::FileAtEnd;
using support::FileClose;
using support::FileErrorCode;
using support::FileOpen;
using support::FileReadBlock;

constexpr char kCtrlZ = '\x1A';

std::string Repeat(char c, std::size_t n) { return std::string(n, c); }

// Closes the handle at the end of the test, if it was opened.
struct OpenedFile {
    std::int16_t Handle = -1;
    ~OpenedFile() {
        if (Handle > 4) FileClose(Handle);
    }
};

class FileHandle : public ::testing::Test {
 protected:
    // Writes the bytes under `name` and opens them; the open must succeed.
    std::int16_t Open(std::string_view bytes, std::string name = "DOC.TXT") {
        folder.Write(name, bytes);
        FileOpen(name, file.Handle);
        EXPECT_EQ(FileErrorCode(), 0) << name;
        return file.Handle;
    }
    testing_support::TempFolder folder;
    OpenedFile file;
};

struct Block {
    std::string Text;
    int Error;
    bool Dropped = false;  // a Ctrl-Z was dropped from the end of the text
};

struct ReadCase {
    const char* Name;
    std::string Bytes;
    std::vector<Block> Blocks;  // the results of consecutive reads with 82 blanks
};

TEST_F(FileHandle, BlockReadsFollowLineEnds) {
    const ReadCase cases[] = {
        {"two short lines", "abc\r\nde\r\n", {{"abc", 0}, {"de", 0}, {"", 62}}},
        {"200 characters in three pieces",
         Repeat('x', 200) + "\r\n",
         {{Repeat('x', 82), 83}, {Repeat('x', 82), 83}, {Repeat('x', 36), 0}, {"", 62}}},
        {"carriage return alone passes over the next byte", "ab\rxy", {{"ab", 0}, {"y", 0}}},
        {"last line without line end", "ab\r\ncd", {{"ab", 0}, {"cd", 0}, {"", 62}}},
        {"Ctrl-Z after the last line end", "ab\r\n\x1A", {{"ab", 0}, {"", 0, true}, {"", 62}}},
        {"empty lines", "\r\n\r\nx", {{"", 0}, {"", 0}, {"x", 0}, {"", 62}}},
        {"line of exactly 82", Repeat('y', 82) + "\r\n", {{Repeat('y', 82), 83}, {"", 0}}},
        {"81 characters and the line end fill the block",
         Repeat('z', 81) + "\r\nw",
         {{Repeat('z', 81), 0}, {"w", 0}}},
        {"Ctrl-Z before the carriage return", "a\x1A\r\nb", {{"a", 0, true}, {"b", 0}}},
        {"only one Ctrl-Z is dropped", "a\x1A\x1A\r\n", {{"a\x1A", 0, true}, {"", 62}}},
        {"Ctrl-Z inside a line stays",
         "a\x1A"
         "b\r\n",
         {{"a\x1A"
           "b",
           0}}},
        {"Ctrl-Z ending a full block",
         Repeat('q', 81) + kCtrlZ + "rest\r\n",
         {{Repeat('q', 81), 83, true}, {"rest", 0}}},
        {"line feed alone is text", "a\nb\r\n", {{"a\nb", 0}}},
        {"empty file", "", {{"", 62}, {"", 62}}},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.Name);
        OpenedFile opened;
        folder.Write("CASE.TXT", c.Bytes);
        FileOpen("CASE.TXT", opened.Handle);
        ASSERT_EQ(FileErrorCode(), 0);
        String buffer(82, ' ');
        for (std::size_t i = 0; i < c.Blocks.size(); ++i) {
            SCOPED_TRACE("read " + std::to_string(i + 1));
            String text = FileReadBlock(opened.Handle, buffer);
            EXPECT_EQ(console::ToStd(text), c.Blocks[i].Text);
            EXPECT_EQ(FileErrorCode(), c.Blocks[i].Error);
            EXPECT_EQ(support::FileDroppedEndMark(), c.Blocks[i].Dropped ? -1 : 0);
            EXPECT_EQ(buffer.size(), 82u);
        }
    }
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
// but does not end it.
TEST_F(FileHandle, ABlockReadCostsOneReadAndAtMostOneMove) {
    const struct {
        const char* Name;
        std::string Bytes;
        std::uint64_t Seeks;
    } cases[] = {
        {"short line", "abc\r\nde\r\n", 1},
        {"line end closes the block", Repeat('a', 80) + "\r\nb", 0},
        {"no line end in a full block", Repeat('a', 90), 0},
        {"last line without line end", "abc", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        OpenedFile opened;
        folder.Write("COUNT.TXT", c.Bytes);
        FileOpen("COUNT.TXT", opened.Handle);
        String buffer(82, ' ');
        console::HandleCallCounts before = console::HandleCalls();
        FileReadBlock(opened.Handle, buffer);
        EXPECT_EQ(console::HandleCalls().Reads - before.Reads, 1u);
        EXPECT_EQ(console::HandleCalls().Seeks - before.Seeks, c.Seeks);
    }
}

}  // namespace
