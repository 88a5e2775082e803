// Files by handle: reads and seeks on a small fixture, the codes of failed calls, and the
// errno table's rows for the conditions the support library tells apart.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "console/file_services.h"
#include "console/headless/headless_console.h"
#include "tests/common/temp_folder.h"

namespace {

using console::HandleOperation;
using console::OsStatus;
using console::SeekFrom;
using testing_support::TempFolder;

std::string Read(int handle, std::size_t length, OsStatus& status) {
    std::string bytes(length, '\0');
    std::size_t got = 0;
    status = console::ReadHandle(handle, bytes.data(), length, got);
    bytes.resize(got);
    return bytes;
}

TEST(HandleFiles, ReadSeekAndCloseAFile) {
    TempFolder folder;
    folder.Write("Doc.Txt", "abc\r\nde\r\n");
    int handle = -1;
    ASSERT_TRUE(console::OpenHandle("DOC.TXT", handle).Ok()) << "found without regard to case";
    ASSERT_GE(handle, 0);
    OsStatus status;
    EXPECT_EQ(Read(handle, 3, status), "abc");
    EXPECT_TRUE(status.Ok());
    std::int64_t position = -1;
    EXPECT_TRUE(console::SeekHandle(handle, 0, SeekFrom::Current, position).Ok());
    EXPECT_EQ(position, 3);
    EXPECT_TRUE(console::SeekHandle(handle, 0, SeekFrom::End, position).Ok());
    EXPECT_EQ(position, 9);
    EXPECT_TRUE(console::SeekHandle(handle, -4, SeekFrom::Current, position).Ok());
    EXPECT_EQ(Read(handle, 82, status), "de\r\n") << "a short read at the end";
    EXPECT_EQ(Read(handle, 82, status), "") << "nothing at the end, and no error";
    EXPECT_TRUE(status.Ok());
    EXPECT_TRUE(console::SeekHandle(handle, 100, SeekFrom::Start, position).Ok())
        << "beyond the end is accepted";
    EXPECT_EQ(console::SeekHandle(handle, -1, SeekFrom::Start, position).DosCode, 25);
    EXPECT_TRUE(console::CloseHandle(handle).Ok());

    EXPECT_EQ(console::CloseHandle(handle).DosCode, 6) << "closed already";
    EXPECT_EQ(Read(handle, 1, status), "");
    EXPECT_EQ(status.DosCode, 6);
    EXPECT_EQ(console::SeekHandle(handle, 0, SeekFrom::Start, position).DosCode, 6);
}

// Positions as the kernel keeps them: a failed seek moves nothing, every handle has its own,
// and the end is where the file ends now, also after it grew.
TEST(HandleFiles, PositionsBehaveAsTheKernelsOwn) {
    TempFolder folder;
    folder.Write("GROWS.TXT", "0123456789");
    int first = -1;
    int second = -1;
    ASSERT_TRUE(console::OpenHandle("GROWS.TXT", first).Ok());
    ASSERT_TRUE(console::OpenHandle("GROWS.TXT", second).Ok());
    OsStatus status;
    std::int64_t position = -1;
    EXPECT_EQ(Read(first, 4, status), "0123");
    EXPECT_EQ(console::SeekHandle(first, -5, SeekFrom::Current, position).DosCode, 25);
    EXPECT_EQ(console::SeekHandle(first, -11, SeekFrom::End, position).DosCode, 25);
    EXPECT_EQ(console::SeekHandle(first, INT64_MAX, SeekFrom::Current, position).DosCode, 25);
    EXPECT_EQ(Read(first, 2, status), "45") << "the failed seeks left the position";
    EXPECT_EQ(Read(second, 3, status), "012") << "the other handle reads from its own";
    folder.Write("GROWS.TXT", "0123456789abc");
    EXPECT_TRUE(console::SeekHandle(first, -2, SeekFrom::End, position).Ok());
    EXPECT_EQ(position, 11);
    EXPECT_EQ(Read(first, 82, status), "bc");
    EXPECT_TRUE(console::SeekHandle(second, 0, SeekFrom::Current, position).Ok());
    EXPECT_EQ(position, 3);
    EXPECT_TRUE(console::CloseHandle(first).Ok());
    EXPECT_TRUE(console::CloseHandle(second).Ok());
}

// The reads of one step of the program (a line's end test and the line, a page of lines)
// come from one read of the file; once the program looks for a key, the file is read as it
// is then, grown or changed.
TEST(HandleFiles, ReadsBetweenTwoLooksForAKeyShareOneReadOfTheFile) {
    TempFolder folder;
    std::string text;
    for (int line = 0; line < 500; ++line)
        text += "line " + std::to_string(line) + " of the page\r\n";
    folder.Write("PAGE.TXT", text);
    console::HeadlessConsole console;
    int handle = -1;
    ASSERT_TRUE(console::OpenHandle("PAGE.TXT", handle).Ok());
    OsStatus status;
    std::int64_t position = -1;
    std::string read;
    auto before = console::HandleCalls();
    // A line: its end test and its block.
    auto readLine = [&](std::size_t at) {
        EXPECT_EQ(Read(handle, 1, status), text.substr(at, 1));
        console::SeekHandle(handle, -1, SeekFrom::Current, position);
        read += Read(handle, 82, status);
    };
    readLine(0);
    EXPECT_EQ(console::HandleCalls().SystemReads - before.SystemReads, 1u);
    // The lines of a page after it.
    for (std::size_t at = 82; at + 82 <= 4000; at += 82) readLine(at);
    EXPECT_EQ(read, text.substr(0, read.size()));
    EXPECT_EQ(console::HandleCalls().Reads - before.Reads, 2u * (4000 / 82));
    EXPECT_EQ(console::HandleCalls().SystemReads - before.SystemReads, 2u);

    // Reads past what was brought in, and longer ones, go to the file.
    before = console::HandleCalls();
    console::SeekHandle(handle, 5000, SeekFrom::Start, position);
    EXPECT_EQ(Read(handle, 10, status), text.substr(5000, 10));
    console::SeekHandle(handle, 0, SeekFrom::Start, position);
    EXPECT_EQ(Read(handle, 6000, status), text.substr(0, 6000));
    EXPECT_EQ(console::HandleCalls().SystemReads - before.SystemReads, 2u);

    // The end met by a read holds until the program looks for a key.
    console::SeekHandle(handle, -5, SeekFrom::End, position);
    EXPECT_EQ(Read(handle, 82, status), text.substr(text.size() - 5));
    folder.Write("PAGE.TXT", text + "and the last line\r\n");
    console::SeekHandle(handle, -5, SeekFrom::Current, position);
    EXPECT_EQ(Read(handle, 82, status), text.substr(text.size() - 5));
    EXPECT_EQ(console.Inkey(), "");
    console::SeekHandle(handle, -5, SeekFrom::Current, position);
    EXPECT_EQ(Read(handle, 82, status), text.substr(text.size() - 5) + "and the last line\r\n");
    EXPECT_TRUE(status.Ok());
    EXPECT_TRUE(console::CloseHandle(handle).Ok());
}

// Rewrites a file's bytes where they stand: the same file, other contents.
void RewriteInPlace(const std::filesystem::path& path, const std::string& text) {
    int fd = ::open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, text.data(), text.size(), 0), static_cast<ssize_t>(text.size()));
    ::close(fd);
}

// What was read ahead lasts until the program looks for a key, and no longer: a change made
// while the program waits is read. Within one step the lines above a block come from one block
// too.
TEST(HandleFiles, WhatWasReadAheadLastsUntilTheNextLookForAKey) {
    TempFolder folder;
    std::string text;
    for (int line = 0; line < 100; ++line) text += "line " + std::to_string(line + 1000) + "\r\n";
    auto path = folder.Write("KEPT.TXT", text);
    int handle = -1;
    ASSERT_TRUE(console::OpenHandle("KEPT.TXT", handle).Ok());
    OsStatus status;
    std::int64_t position = -1;
    auto readAt = [&](std::int64_t at, std::size_t length) {
        console::SeekHandle(handle, at, SeekFrom::Start, position);
        return Read(handle, length, status);
    };
    EXPECT_EQ(readAt(0, 11), text.substr(0, 11));
    auto before = console::HandleCalls();
    EXPECT_EQ(readAt(11, 11), text.substr(11, 11));
    EXPECT_EQ(console::HandleCalls().SystemReads, before.SystemReads) << "read ahead";
    console::EndReadStep();
    EXPECT_EQ(readAt(22, 11), text.substr(22, 11));
    EXPECT_EQ(console::HandleCalls().SystemReads, before.SystemReads + 1) << "forgotten";

    // From the end upwards, line by line, within one step: two reads of the file.
    console::EndReadStep();
    before = console::HandleCalls();
    for (std::int64_t at = 1089; at >= 0; at -= 11) {
        ASSERT_EQ(readAt(at, 11), text.substr(static_cast<std::size_t>(at), 11)) << at;
    }
    EXPECT_LE(console::HandleCalls().SystemReads - before.SystemReads, 2u);

    // The file changes where it stands while the program waits for a key.
    std::string changed = text;
    for (std::size_t at = 0; at < changed.size(); at += 11) changed.replace(at, 4, "LINE");
    RewriteInPlace(path, changed);
    console::EndReadStep();
    EXPECT_EQ(readAt(0, 11), changed.substr(0, 11));
    EXPECT_EQ(readAt(550, 11), changed.substr(550, 11));
    EXPECT_TRUE(console::CloseHandle(handle).Ok());
}

// A read past the end of the file gives nothing, also where the block it is served from was
// read from before it (a read just before a block reads the block that ends there).
TEST(HandleFiles, ReadsPastTheEndGiveNothingWhereverTheirBlockBegins) {
    TempFolder folder;
    folder.Write("SHORT.TXT", "abc\r\n");
    int handle = -1;
    ASSERT_TRUE(console::OpenHandle("SHORT.TXT", handle).Ok());
    OsStatus status;
    std::int64_t position = -1;
    for (std::int64_t at : {8, 6, 5, 2}) {
        SCOPED_TRACE(at);
        console::SeekHandle(handle, at, SeekFrom::Start, position);
        EXPECT_EQ(Read(handle, 1, status), at < 5 ? "c" : "");
        EXPECT_TRUE(status.Ok());
    }
    EXPECT_TRUE(console::CloseHandle(handle).Ok());
}

TEST(HandleFiles, FilesNeverGetTheHandlesOfTheStandardDevices) {
    TempFolder folder;
    folder.Write("a.txt", "a");
    int lowestFree = ::open("/dev/null", O_RDONLY);  // the descriptor an open would get next
    ASSERT_GE(lowestFree, 0);
    ::close(lowestFree);
    int first = -1, second = -1;
    ASSERT_TRUE(console::OpenHandle("a.txt", first).Ok());
    ASSERT_TRUE(console::OpenHandle("a.txt", second).Ok());
    EXPECT_GE(first, 5) << "the lowest free descriptor was " << lowestFree;
    EXPECT_GE(second, 5);
    EXPECT_TRUE(console::CloseHandle(first).Ok());
    EXPECT_TRUE(console::CloseHandle(second).Ok());
    if (lowestFree < 5) {
        int again = ::open("/dev/null", O_RDONLY);
        EXPECT_EQ(again, lowestFree) << "no descriptor below 5 was left open";
        ::close(again);
    }
}

TEST(HandleFiles, OneReadCallPerBlock) {
    TempFolder folder;
    folder.Write("big.txt", std::string(10000, 'x'));
    int handle = -1;
    ASSERT_TRUE(console::OpenHandle("big.txt", handle).Ok());
    auto before = console::HandleCalls();
    OsStatus status;
    EXPECT_EQ(Read(handle, 10000, status).size(), 10000u);
    std::int64_t position = 0;
    console::SeekHandle(handle, -5, SeekFrom::Current, position);
    EXPECT_EQ(console::HandleCalls().Reads - before.Reads, 1u);
    EXPECT_EQ(console::HandleCalls().Seeks - before.Seeks, 1u);
    console::CloseHandle(handle);
}

TEST(HandleFiles, OpenFailuresGiveTheirDosCodes) {
    TempFolder folder;
    const auto& dir = folder.Path();
    folder.Write("plain.txt", "x");
    std::filesystem::create_directory(dir / "folder");
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0644), 0);
    std::filesystem::create_symlink("/dev/zero", dir / "zero");
    std::filesystem::create_symlink(dir / "self", dir / "self");
    struct Case {
        std::string name;
        int code;
    };
    const Case cases[] = {
        {"missing.txt", 2},
        {"nodir/missing.txt", 3},
        {"plain.txt/below", 3},
        {"folder", 5},
        {"pipe", 5},
        {"/dev/null", 5},
        {"zero", 5},
        {"self", 3},
        {"", 2},
        {std::string(300, 'n'), 3},  // longer than a file name may be
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.substr(0, 40));
        int handle = 99;
        OsStatus status = console::OpenHandle(c.name, handle);
        EXPECT_EQ(status.DosCode, c.code);
        EXPECT_EQ(status.CriticalCode, -1);
        EXPECT_EQ(handle, -1);
    }
}

// Nothing may be thrown or reported while no descriptor is free (the sanitizers need some):
// the status is only looked at once they are given back.
TEST(HandleFiles, RunningOutOfDescriptorsIsTooManyOpenFilesNotAMissingFile) {
    TempFolder folder;
    folder.Write("plain.txt", "x");
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit tight = saved;
    tight.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
    std::vector<int> held;
    held.reserve(64);
    for (int fd; (fd = ::open("/dev/null", O_RDONLY)) >= 0;) held.push_back(fd);
    int handle = 99;
    OsStatus status = console::OpenHandle("plain.txt", handle);
    for (int fd : held) ::close(fd);
    ::setrlimit(RLIMIT_NOFILE, &saved);
    EXPECT_EQ(status.DosCode, 4);
    EXPECT_EQ(handle, -1);
}

TEST(HandleFiles, ErrnoValuesMapOntoDosCodesOrTheCriticalPath) {
    struct Case {
        int error;
        HandleOperation operation;
        int dosCode, criticalCode;
    };
    const Case cases[] = {
        {ENOENT, HandleOperation::Open, 2, -1},
        {ENOTDIR, HandleOperation::Open, 3, -1},
        {EMFILE, HandleOperation::Open, 4, -1},
        {ENFILE, HandleOperation::Open, 4, -1},
        {EACCES, HandleOperation::Open, 5, -1},
        {EPERM, HandleOperation::Open, 5, -1},
        {EISDIR, HandleOperation::Read, 5, -1},
        {EBADF, HandleOperation::Read, 6, -1},
        {ENOMEM, HandleOperation::Open, 8, -1},
        {EROFS, HandleOperation::Open, 19, -1},
        {ESPIPE, HandleOperation::Seek, 25, -1},
        {EINVAL, HandleOperation::Seek, 25, -1},
        {EOVERFLOW, HandleOperation::Seek, 25, -1},
        // Device failures: read fault 11 on a read, seek error 6, general failure 12.
        {EIO, HandleOperation::Read, 0, 11},
        {EIO, HandleOperation::Seek, 0, 6},
        {EIO, HandleOperation::Open, 0, 12},
        {ESTALE, HandleOperation::Read, 0, 11},
        {ENXIO, HandleOperation::Read, 0, 1},
        {ENODEV, HandleOperation::Read, 0, 1},
        {ENOMEDIUM, HandleOperation::Open, 0, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.error) + " " + std::to_string(int(c.operation)));
        OsStatus status = console::StatusFromErrno(c.error, c.operation);
        EXPECT_EQ(status.DosCode, c.dosCode);
        EXPECT_EQ(status.CriticalCode, c.criticalCode);
        EXPECT_FALSE(status.Ok());
    }
    EXPECT_NE(console::StatusFromErrno(EINVAL, HandleOperation::Read).DosCode, 25)
        << "EINVAL is a seek error only on a seek";
}

}  // namespace

namespace {

// The judgement reads the file's start in one call, whatever its size and wherever the handle
// stands, and leaves the handle's position and what was read ahead as they were.
TEST(HandleFiles, TheEncodingIsJudgedFromTheStartInOneRead) {
    TempFolder folder;
    folder.Write("UTF8.TXT", "caf\xC3\xA9\r\n");
    folder.Write("PLAIN.TXT", "plain\r\n" + std::string(100, '\xC9'));
    // A sparse file of 2 GB: only its start is ever read.
    std::filesystem::path sparse = folder.Path() / "SPARSE.TXT";
    {
        std::FILE* file = std::fopen(sparse.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fclose(file);
    }
    std::filesystem::resize_file(sparse, std::uintmax_t{2} << 30);
    const struct {
        const char* Name;
        std::string Start;  // its first three bytes
        console::EncodingJudgement Expected;
    } cases[] = {
        {"UTF8.TXT", "caf", {console::TextEncoding::Utf8, 0}},
        {"PLAIN.TXT", "pla", {}},
        {"SPARSE.TXT", std::string(3, '\0'), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        int handle = -1;
        ASSERT_TRUE(console::OpenHandle(c.Name, handle).Ok());
        OsStatus status;
        EXPECT_EQ(Read(handle, 3, status), c.Start);
        auto before = console::HandleCalls();
        EXPECT_EQ(console::JudgeFileEncoding(handle), c.Expected);
        EXPECT_EQ(console::HandleCalls().SystemReads - before.SystemReads, 1u);
        std::int64_t position = -1;
        EXPECT_TRUE(console::SeekHandle(handle, 0, SeekFrom::Current, position).Ok());
        EXPECT_EQ(position, 3) << "the position stays";
        before = console::HandleCalls();
        Read(handle, 2, status);
        EXPECT_EQ(console::HandleCalls().SystemReads, before.SystemReads) << "read ahead stays";
        EXPECT_TRUE(console::CloseHandle(handle).Ok());
    }
}

}  // namespace
