// Sequential text file 1: its lines checked against a plain reference split of the same bytes,
// its errors, and the names it finds without regard to case.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "console/charset/utf8_decoder.h"
#include "console/numbered_error.h"
#include "console/text_file.h"
#include "tests/common/reference_document.h"
#include "tests/common/temp_folder.h"
#include "tests/common/utf8_reference.h"

namespace {

using console::NumberedError;
using console::TextFile;
using testing_support::ReferencePrintLines;
using testing_support::TempFolder;

// Needs an open file, since AtEnd raises error 52 on a closed one. The file is left open at its
// end, so a caller can go on to check what reading further does.
std::vector<std::string> ReadAll(TextFile& file) {
    std::vector<std::string> lines;
    while (!file.AtEnd()) lines.push_back(console::ToStd(file.LineInput()));
    return lines;
}

// Turns a raised error into its number so that it can be compared; 0 means the action went
// through. Only NumberedError is caught, so another kind of exception leaves the helper and fails
// the test.
int ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const NumberedError& e) {
        return e.Number();
    }
    return 0;
}

// A line ends at CR LF, at a CR that no LF follows, or at an LF; Ctrl-Z ends the text, and
// bytes after the last line end make one more line.
TEST(TextFileLines, SplitAtTheLineEndsOfEveryPlatform) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"CR LF", "abc\r\nde\r\n", {"abc", "de"}},
        {"CR alone, then a byte", "abc\rxy\r\n", {"abc", "xy"}},
        {"last line without a line end", "one\r\ntwo", {"one", "two"}},
        {"Ctrl-Z ends the text", "one\r\n\x1aignored\r\n", {"one"}},
        {"Ctrl-Z inside a line",
         "ab\x1a"
         "cd",
         {"ab"}},
        {"empty file", "", {}},
        {"only Ctrl-Z", "\x1a", {}},
        {"empty lines", "\r\n\r\n", {"", ""}},
        {"LF alone", "a\nb\r\n", {"a", "b"}},
        {"LF ends", "one\ntwo\n", {"one", "two"}},
        {"CR ends", "one\rtwo\r", {"one", "two"}},
        {"mixed", "a\r\nb\nc\rd", {"a", "b", "c", "d"}},
        {"CR CR LF", "a\r\r\n", {"a", ""}},
        {"LF LF", "a\n\nb", {"a", "", "b"}},
        {"CR CR", "a\r\rb", {"a", "", "b"}},
        {"LF CR", "a\n\rb", {"a", "", "b"}},
        {"Ctrl-Z after an LF", "a\n\x1a\nb", {"a"}},
        {"bytes above 127 and tabs", "\xb3\tx\xff\r\n", {"\xb3\tx\xff"}},
    };
    TempFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The reference is held against the handwritten lines first. The block boundary test has
        // no such lines and relies on the reference alone.
        ASSERT_EQ(ReferencePrintLines(c.bytes), c.lines) << "the reference itself";
        folder.Write("case.txt", c.bytes);
        TextFile file;
        file.OpenInput("case.txt");
        EXPECT_EQ(ReadAll(file), c.lines);
        // ReadAll stopped because AtEnd was true, so one more read has to raise 62 instead of
        // giving an empty line, for the empty file too.
        EXPECT_EQ(ErrorOf([&] { file.LineInput(); }), 62) << "input past the end";
    }
}

// Line ends falling on every side of the reader's block boundaries, long lines among them.
TEST(TextFileLines, MatchTheReferenceAcrossBlockBoundaries) {
    std::string bytes;
    // A fixed seed gives the same bytes on each run, so a failure can be repeated.
    unsigned seed = 12345;
    // A linear congruential step whose unsigned product wraps by definition. The comma stores the
    // new seed, then yields bits 8 to 23 of it (0 to 65535), because the lowest bits of such a
    // generator repeat after short periods.
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xFFFF; };
    while (bytes.size() < 200000) {
        // Lengths run from 0 to 8999: some lines span more than two blocks of 4096, yet none comes
        // near the 32767 characters at which error 14 begins.
        std::size_t length = next() % 9000;
        for (std::size_t i = 0; i < length; ++i) {
            // Values from 32 to 255 hold no CR, LF or Ctrl-Z, so line ends come only from kEnds
            // below.
            char byte = static_cast<char>(32 + next() % 224);
            bytes += byte == 26 ? 'z' : byte;
        }
        // CR LF is listed twice and so gets half of the draws. A CR, then an empty line ended by
        // LF, joins into one CR LF; that does no harm, as the reference splits the same finished
        // bytes.
        constexpr const char* kEnds[] = {"\r", "\r\n", "\n", "\r\n"};
        bytes += kEnds[next() % 4];
    }
    bytes += "tail";
    // The first line end at the block's last byte (4095), a CR there with its LF in the next
    // block, and nearby.
    for (const char* end : {"\r\n", "\r", "\n", "\r\r\n", "\n\n"}) {
        // The cut is the offset of the first line end byte. With CR LF, 4094 puts both bytes at
        // the end of the first block, 4095 parts them (CR at 4095, LF at 4096), and 4096 puts both
        // in the next. 8191 and 8192 do the same one block later.
        for (std::size_t cut : {4094u, 4095u, 4096u, 8191u, 8192u}) {
            std::string shifted = std::string(cut, 'p') + end + bytes;
            TempFolder folder;
            folder.Write("big.txt", shifted);
            SCOPED_TRACE("first line end at " + std::to_string(cut));
            TextFile file;
            file.OpenInput("big.txt");
            EXPECT_EQ(ReadAll(file), ReferencePrintLines(shifted));
        }
    }
}

TEST(TextFileLines, ALineLongerThanAStringCanHoldIsError14) {
    TempFolder folder;
    // 32767 characters is the longest line that is accepted. The line after it shows that the long
    // line's CR LF was consumed with it.
    folder.Write("fits.txt", std::string(32767, 'a') + "\r\nnext\r\n");
    folder.Write("long.txt", std::string(32768, 'a') + "\r\n");
    TextFile fits;
    fits.OpenInput("fits.txt");
    EXPECT_EQ(fits.LineInput().size(), 32767u);
    EXPECT_EQ(console::ToStd(fits.LineInput()), "next");
    TextFile tooLong;
    tooLong.OpenInput("long.txt");
    EXPECT_EQ(ErrorOf([&] { tooLong.LineInput(); }), 14);
}

TEST(TextFileErrors, OpeningReportsWhyAFileCannotBeRead) {
    TempFolder folder;
    const auto& dir = folder.Path();
    folder.Write("plain.txt", "x\r\n");
    std::filesystem::create_directory(dir / "folder");
    // A plain blocking open of a FIFO for reading waits until a writer comes, so a reader that did
    // so would hang this test rather than fail it.
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0644), 0);
    std::filesystem::create_symlink("/dev/zero", dir / "zero");
    // A link may be made before its target exists. The two then point at each other, so resolving
    // either name never ends at a file.
    std::filesystem::create_symlink(dir / "loop1", dir / "loop2");
    std::filesystem::create_symlink(dir / "loop2", dir / "loop1");
    struct Case {
        std::string name;
        int error;
    };
    // A missing file gives 53 but a missing folder on the way gives 76. The last name is built
    // with its length, 11, to keep the null inside it: 9 characters, the null and the x. Without
    // the length it would be plain.txt, which exists and opens.
    const Case cases[] = {
        {"missing.txt", 53},
        {"nodir/missing.txt", 76},
        {"plain.txt/below", 76},  // a file where a directory should be
        {"folder", 75},
        {"pipe", 75},  // a FIFO without a writer: refused at once, not waited on
        {"/dev/null", 75},
        {"zero", 75},
        {"loop1", 76},
        {"", 52},
        {std::string("plain.txt\0x", 11), 52},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TextFile file;
        EXPECT_EQ(ErrorOf([&] { file.OpenInput(c.name); }), c.error);
        // A failed open must leave the object closed, not half open.
        EXPECT_FALSE(file.IsOpen());
    }
}

TEST(TextFileErrors, AFileThatIsNotOpenIsError52) {
    TempFolder folder;
    folder.Write("plain.txt", "x\r\n");
    TextFile file;
    EXPECT_EQ(ErrorOf([&] { file.AtEnd(); }), 52);
    EXPECT_EQ(ErrorOf([&] { file.LineInput(); }), 52);
    file.OpenInput("plain.txt");
    file.Close();
    EXPECT_EQ(ErrorOf([&] { file.LineInput(); }), 52);
    file.OpenInput("plain.txt");
    EXPECT_EQ(console::ToStd(file.LineInput()), "x") << "a closed file opens again from its start";
}

// Opens the file in a child process as the unprivileged user when the tests run as root,
// whom file modes do not stop. The child's exit status is the error number, 0 on success.
int OpenErrorAsUser(const std::string& name) {
    // Without root the file modes already apply to this process, so no child is needed.
    if (::geteuid() != 0) return ErrorOf([&] { TextFile().OpenInput(name); });
    pid_t child = ::fork();
    if (child == 0) {
        // The group is changed first, because once the user ID is given up the process may no
        // longer change its group. Exit status 200 marks a failed change and matches neither
        // result the test expects, 0 or 75. The child leaves through _exit so that it runs none of
        // the parent's exit handlers and flushes no copied output buffers.
        if (::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0) {
            ::_exit(200);
        }
        ::_exit(ErrorOf([&] { TextFile().OpenInput(name); }));
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child killed by a signal has no exit status; -1 stands for that and equals no error
    // number.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(TextFileErrors, AFileWithoutReadPermissionIsAccessDenied) {
    TempFolder folder;
    // The other user needs search permission on the folder, or even the readable file would be
    // refused.
    std::filesystem::permissions(folder.Path(), std::filesystem::perms(0755));
    std::filesystem::permissions(folder.Write("open.txt", "x"), std::filesystem::perms(0644));
    std::filesystem::permissions(folder.Write("closed.txt", "x"), std::filesystem::perms::none);
    // Checked first so that the 75 below can only come from the file's own mode, not from the
    // folder.
    ASSERT_EQ(OpenErrorAsUser("open.txt"), 0) << "the user can reach the folder";
    EXPECT_EQ(OpenErrorAsUser("closed.txt"), 75);
}

TEST(TextFileErrors, OpeningFileOneTwiceIsAnError) {
    TempFolder folder;
    folder.Write("plain.txt", "first\r\n");
    TextFile file;
    file.OpenInput("plain.txt");
    // The refused second open must not move the read position either: the next read still gives
    // the first line.
    EXPECT_EQ(ErrorOf([&] { file.OpenInput("plain.txt"); }), 55);
    EXPECT_EQ(console::ToStd(file.LineInput()), "first") << "the open file is left as it was";
}

TEST(TextFileNames, AreFoundWithoutRegardToCase) {
    TempFolder folder;
    folder.Write("MANUAL.TXT", "the manual\r\n");
    folder.Write("Order.Txt", "the order form\r\n");
    for (const char* name : {"manual.txt", "MANUAL.TXT", "Manual.Txt", "mAnUaL.tXt"}) {
        SCOPED_TRACE(name);
        TextFile file;
        file.OpenInput(name);
        EXPECT_EQ(console::ToStd(file.LineInput()), "the manual");
    }
    TextFile order;
    order.OpenInput("ORDER.TXT");
    EXPECT_EQ(console::ToStd(order.LineInput()), "the order form");
    TextFile absolute;
    // The folder part is spelled as it is on disk; only the file name differs in case.
    absolute.OpenInput((folder.Path() / "manual.txt").string());
    EXPECT_EQ(console::ToStd(absolute.LineInput()), "the manual");
    // Ignoring case must not loosen the match otherwise: a name one letter short is still missing.
    EXPECT_EQ(ErrorOf([] { TextFile().OpenInput("manual.tx"); }), 53);
}

}  // namespace

// A UTF-8 document gives the lines of the same text in code page 437: the text written out as
// UTF-8 by the C library, with and without the mark, its sequences cut by the reader's block
// boundaries at every byte.
TEST(TextFileUtf8, GivesTheLinesOfTheSameTextInCodePage437) {
    std::string cp437;
    unsigned seed = 4711;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xFFFF; };
    while (cp437.size() < 30000) {
        std::size_t length = next() % 300;
        for (std::size_t i = 0; i < length; ++i) {
            // Values from 1 to 255, so no null byte. Ctrl-Z, CR and LF are replaced below, since
            // they would end the text or a line at places kEnds did not choose.
            auto byte = static_cast<char>(1 + next() % 255);
            cp437 += byte == 26 || byte == '\r' || byte == '\n' ? '\xC9' : byte;
        }
        constexpr const char* kEnds[] = {"\r", "\r\n", "\n", "\r\n"};
        cp437 += kEnds[next() % 4];
    }
    const std::vector<std::string> expected = ReferencePrintLines(cp437);
    const std::string utf8 = testing_support::Cp437AsUtf8(cp437);
    TempFolder folder;
    for (std::string mark : {"", "\xEF\xBB\xBF"}) {
        // The mark's 0 or 3 bytes and the 0 to 3 letters move the whole text along, so that a
        // block boundary cuts its multi-byte sequences at different places.
        for (std::size_t shift = 0; shift < 4; ++shift) {
            SCOPED_TRACE("mark " + std::to_string(mark.size()) + ", shift " +
                         std::to_string(shift));
            // The letters get a line of their own, empty at shift 0, which is checked and removed
            // before the comparison. LF ends it whatever follows, while a CR would join with an LF
            // that began the text.
            folder.Write("utf8.txt", mark + std::string(shift, 'p') + "\n" + utf8);
            TextFile file;
            file.OpenInput("utf8.txt");
            std::vector<std::string> lines = ReadAll(file);
            // Stops here on an empty result, as front and erase below need at least one line.
            ASSERT_FALSE(lines.empty());
            EXPECT_EQ(lines.front(), std::string(shift, 'p'));
            lines.erase(lines.begin());
            EXPECT_EQ(lines, expected);
        }
    }
}

TEST(TextFileUtf8, ShowsWhatTheCodePageLacksAndIllFormedBytesAsTheSquare) {
    // Lines of plain text past the judged start, the first of them beyond ASCII.
    std::string plain;
    // 0x82 is the code page 437 byte for the é that the file holds as C3 A9.
    std::vector<std::string> plainLines = {"\x82"};
    // Lines of 72 bytes are added until they alone exceed the probe length, so the ill-formed
    // bytes that follow lie beyond the part the encoding is judged by.
    while (plain.size() <= console::kEncodingProbeLength) {
        plain += std::string(70, 'a') + "\r\n";
        plainLines.push_back(std::string(70, 'a'));
    }
    std::vector<std::string> illFormedLate = plainLines;
    // From 82 C3 A9 E2 95: the stray 82 becomes one square (FE), C3 A9 becomes 82, and E2 95, cut
    // short by the CR, becomes a single square, not one for each byte.
    illFormedLate.push_back("\xFE\x82\xFE");
    const struct {
        const char* Name;
        std::string Bytes;
        std::vector<std::string> Lines;
    } cases[] = {
        {"euro, Han, emoji", "\xE2\x82\xAC\xE4\xB8\xAD\xF0\x9F\x98\x80!\r\n", {"\xFE\xFE\xFE!"}},
        {"the graphics of the control slots and the house",
         "\xE2\x98\xBA\xE2\x96\xBC\xE2\x8C\x82\r\n",
         {"\x01\x1F\x7F"}},
        {"ill-formed bytes past the judged start",
         "\xC3\xA9\r\n" + plain + "\x82\xC3\xA9\xE2\x95\r\n", illFormedLate},
        {"a sequence cut by the end of a marked file",
         "\xEF\xBB\xBF\xC3\xA9\xE2\x95",
         {"\x82\xFE"}},
        {"Ctrl-Z ends the text", "\xC3\xA9\x1A\xC3\xA9\r\n", {"\x82"}},
    };
    TempFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        folder.Write("case.txt", c.Bytes);
        TextFile file;
        file.OpenInput("case.txt");
        EXPECT_EQ(ReadAll(file), c.Lines);
    }
}

// The longest string counts the characters of the line, not its bytes.
TEST(TextFileUtf8, TheLongestLineIsCountedInCharacters) {
    std::string e;
    // 32767 characters of two bytes each make 65534 bytes, so a limit counted in bytes would
    // refuse fits.txt. One character more, in long.txt, is error 14.
    for (int k = 0; k < 32767; ++k) e += "\xC3\xA9";
    TempFolder folder;
    folder.Write("fits.txt", e + "\r\nnext\r\n");
    folder.Write("long.txt", e + "\xC3\xA9\r\n");
    TextFile fits;
    fits.OpenInput("fits.txt");
    EXPECT_EQ(console::ToStd(fits.LineInput()), std::string(32767, '\x82'));
    EXPECT_EQ(console::ToStd(fits.LineInput()), "next");
    TextFile tooLong;
    tooLong.OpenInput("long.txt");
    EXPECT_EQ(ErrorOf([&] { tooLong.LineInput(); }), 14);
}
