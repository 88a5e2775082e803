// Block reads of UTF-8 documents: characters that code page 437 lacks, ill-formed bytes after
// a well-formed start, the byte-order mark, pieces of 82 characters of many bytes, the calls a
// read costs, and the judgement that the opening makes from the document's start.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "console/charset/utf8_decoder.h"
#include "console/file_services.h"
#include "support/file_handle.h"
#include "tests/common/utf8_reference.h"
#include "tests/unit/support/file_handle_fixture.h"

namespace {

using namespace file_handle_test;
using testing_support::Utf8Of;

const std::string kBoxCorner = Utf8Of(U'\u2554');  // 201, three bytes
const std::string kEAcute = Utf8Of(U'\u00E9');     // 130, two bytes
const std::string kEuro = Utf8Of(U'\u20AC');       // not in the code page
const std::string kSmile = Utf8Of(U'\u263A');      // 1, the graphic of a control slot
const std::string kHan = Utf8Of(U'\u4E2D');        // wide, not in the code page
const std::string kEmoji = Utf8Of(U'\U0001F600');  // four bytes, not in the code page
const std::string kSquare = "\xFE";                // the replacement's byte, 254
const std::string kArrow = Utf8Of(U'\u2192');      // 26, the glyph of Ctrl-Z's slot

TEST_F(FileHandle, Utf8CharactersArriveAsTheirCodePageBytes) {
    const ReadCase cases[] = {
        {"glyphs of the code page",
         "caf" + kEAcute + " " + kBoxCorner + kSmile + "\r\nx",
         {{"caf\x82 \xC9\x01", 0, 14}, {"x", 0, 1}, {"", 62, 0}}},
        {"characters the code page lacks",
         "a" + kEuro + kHan + kEmoji + "b\r\n" + kEAcute,
         {{"a" + kSquare + kSquare + kSquare + "b", 0, 14}, {"\x82", 0, 2}}},
        // Ill-formed bytes in a document judged UTF-8 (here by its mark; past the judged start in
        // TheOpeningJudgesTheDocumentByItsStart).
        {"ill-formed bytes in a UTF-8 document",
         "\xEF\xBB\xBF" + kEAcute + "\x82" + "a\xE2\x82" + "b\xC0\xAF\r\n",
         {{"\x82" + kSquare + "a" + kSquare + "b" + kSquare + kSquare, 0, 14}}},
        {"a sequence cut by the end of the file",
         "\xEF\xBB\xBF" + kEAcute + "ab\xE2\x95",
         {{"\x82"
           "ab" +
               kSquare,
           0, 9},
          {"", 62, 0}}},
        {"the mark later in the file is a character",
         kEAcute + "\r\n\xEF\xBB\xBFx",
         {{"\x82", 0, 4}, {kSquare + "x", 0, 4}}},
        {"82 box corners, then CR LF",
         [] {
             std::string line;
             for (int k = 0; k < 82; ++k) line += kBoxCorner;
             return line + "\r\n";
         }(),
         {{std::string(82, '\xC9'), 83, 246}, {"", 0, 2}}},
        // The mark is read with the first piece: its characters still get all the bytes they
        // need, four each at the most.
        {"the mark, then 82 characters of four bytes, then CR LF",
         [] {
             std::string line(testing_support::kByteOrderMark);
             for (int k = 0; k < 82; ++k) line += kEmoji;
             return line + "\r\n";
         }(),
         {{std::string(82, '\xFE'), 83, 331}, {"", 0, 2}, {"", 62, 0}}},
        // Only the byte 26 of the file is the end mark that a line's end drops; the arrow
        // whose glyph that slot shows is a character wherever it stands.
        {"an arrow at a line's end, and a Ctrl-Z",
         "a" + kArrow + "\r\n" + kEAcute + "\x1a\r\n" + kArrow,
         {{"a\x1a", 0, 6}, {"\x82", 0, 5}, {"\x1a", 0, 3}, {"", 62, 0}}},
        {"81 characters, then a CR at the piece's end",
         kEAcute + Repeat('a', 80) + "\r\nb",
         {{"\x82" + Repeat('a', 80), 0, 84}, {"b", 0, 1}}},
    };
    for (const ReadCase& c : cases) ExpectBlocks(folder, c);
}

// A document that starts with the mark is UTF-8 whatever follows: the mark is taken with the
// first line and never shown; the file's first byte is where the first line starts.
TEST_F(FileHandle, TheMarkIsTakenWithTheFirstLineOnly) {
    const ReadCase cases[] = {
        {"mark, then ASCII", "\xEF\xBB\xBFone\r\ntwo", {{"one", 0, 8}, {"two", 0, 3}}},
        {"mark, then bytes that are no UTF-8",
         "\xEF\xBB\xBF\xC9\xCD\r\n",
         {{kSquare + kSquare, 0, 7}, {"", 62, 0}}},
        {"the mark alone is an empty file", "\xEF\xBB\xBF", {{"", 62, 0}, {"", 62, 0}}},
    };
    for (const ReadCase& c : cases) ExpectBlocks(folder, c);

    // The end test looks past the mark at the file's start, and only there.
    for (const auto& [bytes, atEnd] :
         std::vector<std::pair<std::string, int>>{{"\xEF\xBB\xBF", -1}, {"\xEF\xBB\xBFx", 0}}) {
        OpenedFile marked;
        folder.Write("MARK.TXT", bytes);
        FileOpen("MARK.TXT", marked.Handle);
        EXPECT_EQ(FileAtEnd(marked.Handle), atEnd) << bytes.size();
        support::FileSeek(marked.Handle, 1);
        EXPECT_EQ(FileAtEnd(marked.Handle), 0) << "inside the mark";
        support::FileSeek(marked.Handle, 0);
        String buffer(82, ' ');
        EXPECT_EQ(console::ToStd(FileReadBlock(marked.Handle, buffer)),
                  bytes.size() == 3 ? "" : "x");
    }

    std::int16_t handle = Open("\xEF\xBB\xBFone\r\ntwo\r\n");
    String buffer(82, ' ');
    support::FileSeek(handle, 5);  // into the first line, after the mark: no mark to skip
    EXPECT_EQ(console::ToStd(FileReadBlock(handle, buffer)), "e");
    support::FileSeek(handle, 0);
    EXPECT_EQ(console::ToStd(FileReadBlock(handle, buffer)), "one");
    EXPECT_EQ(support::FileBytesTaken(), 8);
}

// A read buffer of any length gives as many characters from the file's start as from anywhere
// else: the mark before them takes none of the bytes their read has room for.
TEST_F(FileHandle, AShortBufferAtTheMarkGetsWholeCharacters) {
    const std::string document =
        std::string(testing_support::kByteOrderMark) + kBoxCorner + kEmoji + kEAcute + "x\r\n";
    const struct {
        std::size_t Length;
        Block First;
        Block Second;  // the read after it, with the same buffer
    } cases[] = {
        {1, {"\xC9", 83, 6}, {kSquare, 83, 4}},
        {2, {"\xC9" + kSquare, 83, 10}, {"\x82x", 83, 3}},
        {3, {"\xC9" + kSquare + "\x82", 83, 12}, {"x", 0, 3}},
        {5, {"\xC9" + kSquare + "\x82x", 0, 15}, {"", 62, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Length);
        std::int16_t handle = Open(document);
        String buffer(c.Length, ' ');
        for (const Block& expected : {c.First, c.Second}) {
            EXPECT_EQ(console::ToStd(FileReadBlock(handle, buffer)), expected.Text);
            EXPECT_EQ(FileErrorCode(), expected.Error);
            EXPECT_EQ(support::FileBytesTaken(), expected.Taken);
        }
        FileClose(handle);
        file.Handle = -1;
    }
}

// A CP437 document is read as bytes however late its first byte beyond ASCII comes; a UTF-8
// one is judged by the 64 KiB of its start, and bytes beyond them do not change the judgement.
TEST_F(FileHandle, TheOpeningJudgesTheDocumentByItsStart) {
    const std::size_t probe = console::kEncodingProbeLength;
    const std::string plain(probe - 100, 'a');
    const struct {
        const char* Name;
        std::string Bytes;
        std::string FirstLine;  // of the line that starts at plain's end
    } cases[] = {
        {"CP437, its first accent late", plain + "\r\ncaf\x82", "caf\x82"},
        {"UTF-8, its first accent inside the start", plain + "\r\ncaf" + kEAcute, "caf\x82"},
        {"UTF-8 beyond ASCII only past the start is read as bytes",
         plain + Repeat('b', 200) + "\r\ncaf" + kEAcute, "caf\xC3\xA9"},
        {"UTF-8, ill-formed only past the start",
         plain + kEAcute + Repeat('b', 200) + "\r\n\x82" + kEAcute, kSquare + "\x82"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        OpenedFile opened;
        folder.Write("LATE.TXT", c.Bytes);
        console::HandleCallCounts before = console::HandleCalls();
        FileOpen("LATE.TXT", opened.Handle);
        ASSERT_EQ(FileErrorCode(), 0);
        EXPECT_EQ(console::HandleCalls().SystemReads - before.SystemReads, 1u)
            << "the start is read in one call";
        std::size_t lineStart = c.Bytes.rfind("\r\n") + 2;
        support::FileSeek(opened.Handle, static_cast<std::int32_t>(lineStart));
        String buffer(82, ' ');
        EXPECT_EQ(console::ToStd(FileReadBlock(opened.Handle, buffer)), c.FirstLine);
    }
}

// A UTF-8 block costs one read of the file, served from what was read ahead, and one move back
// to just after what its characters took, none where they took the whole read.
TEST_F(FileHandle, AUtf8BlockCostsOneReadAndAtMostOneMove) {
    const struct {
        const char* Name;
        std::string Bytes;
        std::uint64_t Seeks;
    } cases[] = {
        {"short line", kEAcute + "bc\r\nde\r\n", 1},
        {"a full piece", Repeat('a', 81) + kEAcute + Repeat('a', 300), 1},
        {"the last line", kEAcute + "abc", 0},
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
