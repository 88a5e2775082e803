// The file window's first fill, the background indexer and the memory guard, checked against
// an independent reading of the same bytes.
#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/file_services.h"
#include "console/numbered_error.h"
#include "reference_document.h"
#include "tests/common/utf8_reference.h"
#include "window_fixture.h"

namespace {

using testing_support::GeneratedDocument;
using testing_support::NumberedDocument;
using testing_support::ReferenceExpand;
using testing_support::ReferenceLines;
using viewer::State;

class FileWindow : public testing_support::WindowFixture {
 protected:
    // Every known entry of the table against the reference reading.
    void ExpectTableMatches(std::string_view bytes) {
        const auto& s = State();
        auto reference = ReferenceLines(bytes, static_cast<std::size_t>(s.IndexedLines));
        for (std::int16_t k = 1; k <= s.IndexedLines; ++k) {
            SCOPED_TRACE("entry " + std::to_string(k));
            EXPECT_EQ(s.LineOffsetTable[static_cast<std::size_t>(k)], reference[k - 1].Start);
        }
        for (std::size_t k = static_cast<std::size_t>(s.IndexedLines) + 1;
             k < s.LineOffsetTable.size(); ++k) {
            ASSERT_EQ(s.LineOffsetTable[k], 0) << "entry " << k << " is beyond the frontier";
        }
    }
};

struct FirstFillCase {
    const char* Name;
    std::string Bytes;
    std::int16_t Height;
    std::int16_t Filter;
    std::vector<std::string> Slots;  // slots 1 on; the rest must be empty
    std::int16_t NextLine;
    std::int16_t LongestLine;
};

// The fills that hold in code page 437 and in UTF-8 alike.
std::vector<FirstFillCase> FillsOfBothEncodings() {
    return {
        {"3 lines", "one\r\ntwo\r\nthree\r\n", 22, 0, {"one", "two", "three", ""}, 5, 5},
        {"more than Height lines", "a\r\nb\r\nc\r\nd\r\n", 2, 0, {"a", "b"}, 3, 1},
        {"200 characters",
         std::string(200, 'x') + "\r\nz\r\n",
         22,
         0,
         {std::string(200, 'x'), "z", ""},
         4,
         200},
        {"last line without line end", "ab\r\ncd", 22, 0, {"ab", "cd", ""}, 4, 2},
        {"carriage return alone", "ab\rXcd\r\n", 22, 0, {"ab", "Xcd", ""}, 4, 3},
        {"line feeds alone", "ab\ncd\n\nx", 22, 0, {"ab", "cd", "", "x", ""}, 6, 2},
        {"tabs are expanded", "\tx\r\n", 22, 0, {"        x", ""}, 3, 9},
        {"filter", "\xCD\x01\x89!\r\n", 22, -1, {"M  !", ""}, 3, 4},
    };
}

TEST_F(FileWindow, FirstFillStoresLinesUpToTheReadThatMeetsTheEnd) {
    std::vector<FirstFillCase> cases = {
        {"empty document", "", 22, 0, {""}, 2, 0},
        {"exactly Height lines", "a\r\nbb\r\nccc\r\n", 3, 0, {"a", "bb", "ccc"}, 4, 3},
        {"Ctrl-Z after the last line end", "a\r\n\x1A", 22, 0, {"a", "", ""}, 4, 1},
    };
    for (FirstFillCase& c : FillsOfBothEncodings()) cases.push_back(std::move(c));
    for (const FirstFillCase& c : cases) {
        SCOPED_TRACE(c.Name);
        OpenDocument(c.Bytes, c.Height, c.Filter);
        viewer::LoadFirstWindow();
        std::vector<std::string> expected = c.Slots;
        expected.resize(static_cast<std::size_t>(c.Height));
        EXPECT_EQ(Window(), expected);
        EXPECT_EQ(State().NextLine, c.NextLine);
        EXPECT_EQ(State().IndexedLines, c.NextLine);
        EXPECT_EQ(State().LongestLine, c.LongestLine);
        EXPECT_EQ(State().IndexComplete, 0);
        ExpectTableMatches(c.Bytes);
    }
}

// The same cases in their accented form written out as UTF-8, with and without the mark: the
// window holds the accented text, LongestLine counts its characters, and the table holds the
// starts of the lines in the file.
TEST_F(FileWindow, Utf8DocumentsFillTheWindowWithTheirCodePage437Text) {
    for (const FirstFillCase& c : FillsOfBothEncodings()) {
        const std::string cp437 = testing_support::Accented(c.Bytes);
        for (std::string_view mark : {std::string_view(), testing_support::kByteOrderMark}) {
            SCOPED_TRACE(std::string(c.Name) + (mark.empty() ? "" : ", with the mark"));
            OpenDocument(std::string(mark) + testing_support::Cp437AsUtf8(cp437), c.Height,
                         c.Filter);
            viewer::LoadFirstWindow();
            std::vector<std::string> expected;
            for (const std::string& slot : c.Slots) {
                expected.push_back(c.Filter != 0 ? slot : testing_support::Accented(slot));
            }
            expected.resize(static_cast<std::size_t>(c.Height));
            EXPECT_EQ(Window(), expected);
            EXPECT_EQ(State().NextLine, c.NextLine);
            EXPECT_EQ(State().LongestLine, c.LongestLine);
            auto reference = ReferenceLines(cp437, static_cast<std::size_t>(State().IndexedLines));
            for (std::int16_t k = 1; k <= State().IndexedLines; ++k) {
                auto index = static_cast<std::size_t>(reference[k - 1].Start - 1);
                EXPECT_EQ(State().LineOffsetTable[static_cast<std::size_t>(k)],
                          testing_support::Utf8OffsetOf(cp437, index, mark) + 1)
                    << "entry " << k;
            }
        }
    }
}

// A line without a line end takes no line-end bytes: the line after it starts at the end.
TEST_F(FileWindow, TableEntryAfterALastLineWithoutEndIsTheEndOfTheFile) {
    OpenDocument("ab\r\ncd");  // 6 bytes: the end is position 7
    viewer::LoadFirstWindow();
    EXPECT_EQ(State().LineOffsetTable[3], 7);
    EXPECT_EQ(State().LineOffsetTable[4], 7);
    EXPECT_EQ(LineFromTable(3), "");
    EXPECT_EQ(support::FileErrorCode(), 62);
}

// Reading in file order and reading from the recorded starts give the same lines, also where
// a line ends at a carriage return or a line feed alone or a Ctrl-Z was dropped before its end.
TEST_F(FileWindow, RecordedStartsGiveTheLinesOfFileOrder) {
    const struct {
        const char* Name;
        std::string Bytes;
    } cases[] = {
        {"generated", GeneratedDocument(60)},
        {"Ctrl-Z before the carriage return", "ab\x1A\r\ncd\r\n\x1A\r\nef\r\n"},
        {"Ctrl-Z at the end of a full block", std::string(81, 'q') + "\x1Arest\r\nnext\r\n"},
        {"Ctrl-Z before a line feed", "ab\x1A\ncd\n\x1A\ref\n"},
        {"a carriage return ends the block",
         std::string(81, 'r') + "\r\nx\r" + std::string(81, 's') + "\ry\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        OpenDocument(c.Bytes, 3);
        viewer::LoadFirstWindow();
        ASSERT_TRUE(IndexAll());
        std::vector<std::string> inFileOrder;
        support::FileSeek(State().FileHandle, 0);
        for (std::int16_t k = 1; k < State().IndexedLines; ++k) {
            inFileOrder.push_back(console::ToStd(viewer::ReadWholeLine()));
        }
        for (std::int16_t k = 1; k < State().IndexedLines; ++k) {
            SCOPED_TRACE("line " + std::to_string(k));
            EXPECT_EQ(LineFromTable(k), inFileOrder[static_cast<std::size_t>(k - 1)]);
        }
    }
}

// Entries count from 1, file offsets from 0. A start that was never recorded lies past the end
// of any document: reading there gives nothing, even where the file goes on, and not the line
// that follows wherever the last read stopped.
TEST_F(FileWindow, LineStartOffsetCountsFromZeroAndPutsAnUnrecordedStartPastTheEnd) {
    const std::string bytes = NumberedDocument(10);
    OpenDocument(bytes, 2);
    viewer::LoadFirstWindow();  // records the starts of lines 1 to 3
    ASSERT_EQ(State().IndexedLines, 3);
    const struct {
        const char* Name;
        std::int16_t Line;
        std::int32_t Offset;
        std::string Text;
    } cases[] = {
        {"the first entry", 1, 0, "line 1"},
        {"the last one recorded", 3, static_cast<std::int32_t>(bytes.find("line 3")), "line 3"},
        {"the first never recorded", 4, viewer::kPastAnyDocument, ""},
        {"the table's last entry", viewer::kIndexCapacity, viewer::kPastAnyDocument, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(viewer::LineStartOffset(c.Line), c.Offset);
        support::FileSeek(State().FileHandle, 0);
        ASSERT_EQ(console::ToStd(viewer::ReadWholeLine()), "line 1");
        viewer::SeekLineStart(c.Line);
        EXPECT_EQ(support::FileAtEnd(State().FileHandle) != 0, c.Text.empty());
        EXPECT_EQ(console::ToStd(viewer::ReadWholeLine()), c.Text);
    }
}

TEST_F(FileWindow, CtrlZDroppedBeforeALineEndCountsInTheNextStart) {
    OpenDocument("ab\x1A\r\ncd\r\n");
    viewer::LoadFirstWindow();
    EXPECT_EQ(Window()[0], "ab");
    EXPECT_EQ(State().LineOffsetTable[2], 6);
    EXPECT_EQ(LineFromTable(2), "cd");

    OpenDocument(std::string(81, 'q') + "\x1A" + "rest\r\nnext\r\n");
    viewer::LoadFirstWindow();
    EXPECT_EQ(Window()[0], std::string(81, 'q') + "rest");
    EXPECT_EQ(State().LineOffsetTable[2], 89);
    EXPECT_EQ(Window()[1], "next");
}

TEST_F(FileWindow, IndexerRecordsOneLinePerStepUpToTheEnd) {
    const std::string bytes = GeneratedDocument(300);
    OpenDocument(bytes);
    viewer::LoadFirstWindow();
    auto reference = ReferenceLines(bytes, 301);
    int steps = 0;
    while (State().IndexComplete == 0 && steps < 1000) {
        std::int16_t frontier = State().IndexedLines;
        viewer::IndexOneLine();
        ++steps;
        if (State().IndexComplete != 0) break;
        ASSERT_EQ(State().IndexedLines, frontier + 1);
        ASSERT_EQ(console::ToStd(State().IndexLine),
                  ReferenceExpand(reference[static_cast<std::size_t>(frontier - 1)].Text));
    }
    EXPECT_EQ(steps, 300 - 22 + 1);  // lines 23 to 300, then the step that finds the end
    EXPECT_EQ(State().IndexedLines, 301);
    ExpectTableMatches(bytes);
    std::size_t longest = 0;
    for (std::size_t k = 0; k < 300; ++k) {
        longest = std::max(longest, ReferenceExpand(reference[k].Text).size());
    }
    EXPECT_EQ(State().LongestLine, static_cast<std::int16_t>(longest));
    // The completing step moved the file back to the line below the window.
    console::String buffer(82, ' ');
    EXPECT_EQ(console::ToStd(support::FileReadBlock(State().FileHandle, buffer)),
              reference[22].Text.substr(0, 82));
}

TEST_F(FileWindow, FirstIndexerStepCompletesAShortOrExactDocument) {
    const struct {
        const char* Name;
        std::string Bytes;
        std::int16_t Height;
    } cases[] = {
        {"empty", "", 22},
        {"3 lines", "a\r\nb\r\nc\r\n", 22},
        {"exactly Height lines", "a\r\nb\r\nc\r\n", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        OpenDocument(c.Bytes, c.Height);
        viewer::LoadFirstWindow();
        std::int16_t frontier = State().IndexedLines;
        viewer::IndexOneLine();
        EXPECT_EQ(State().IndexComplete, -1);
        EXPECT_EQ(State().IndexedLines, frontier);
    }
}

TEST_F(FileWindow, IndexStopsAt700AndNeverReadsLine700) {
    std::string bytes =
        NumberedDocument(699) + std::string(300, 'L') + "\r\n" + NumberedDocument(300);
    OpenDocument(bytes);
    viewer::LoadFirstWindow();
    ASSERT_TRUE(IndexAll());
    EXPECT_EQ(State().IndexedLines, 700);
    EXPECT_EQ(State().IndexComplete, -1);
    EXPECT_EQ(State().LongestLine, 8);  // "line 699"; the long line 700 is never measured
    EXPECT_EQ(console::ToStd(State().IndexLine), "line 699");
    ExpectTableMatches(bytes);
    EXPECT_EQ(LineFromTable(700), std::string(300, 'L'));
}

TEST_F(FileWindow, MemoryGuardStopsTheFirstFillWith14) {
    OpenDocument(NumberedDocument(30));
    console::StringSpace::SetSize(console::StringSpace::Held() + 2047);
    EXPECT_THROW(viewer::LoadFirstWindow(), viewer::MemoryGuardExit);
    EXPECT_EQ(support::FileErrorCode(), 14);
    EXPECT_EQ(Window()[0], "");
}

// Once the guard passes, the pieces of a long line join until less than 2048 bytes are free:
// the next piece is not read.
TEST_F(FileWindow, MemoryGuardStopsAMegabyteLineBetweenPieces) {
    OpenDocument(std::string(1 << 20, 'm') + "\r\n");
    console::StringSpace::SetSize(console::StringSpace::Held() + 2048 + 400);
    std::uint64_t reads = console::HandleCalls().Reads;
    EXPECT_THROW(viewer::LoadFirstWindow(), viewer::MemoryGuardExit);
    EXPECT_EQ(support::FileErrorCode(), 14);
    EXPECT_GE(console::HandleCalls().Reads - reads, 2u);
    EXPECT_LE(console::HandleCalls().Reads - reads, 6u);
}

// With the whole string space free, a line of 1 MB stops when it would pass 32,767
// characters, with the error that the program reports as 14; nothing stays held.
TEST_F(FileWindow, MegabyteLineStopsAtTheLongestString) {
    OpenDocument(std::string(1 << 20, 'm') + "\r\n");
    std::size_t held = console::StringSpace::Held();
    std::uint64_t reads = console::HandleCalls().Reads;
    int number = 0;
    try {
        viewer::LoadFirstWindow();
    } catch (const std::exception& error) {
        number = console::ErrorNumberOf(error);
    }
    EXPECT_EQ(number, 14);
    EXPECT_LE(console::HandleCalls().Reads - reads, 32767u / 82 + 2);
    EXPECT_EQ(console::StringSpace::Held(), held);
}

// A sparse document of 2 GB: only its first 700 lines are ever read.
TEST_F(FileWindow, TwoGigabyteDocumentIsIndexedToTheTableEnd) {
    const std::string head = NumberedDocument(1000);
    OpenDocument(head);
    std::filesystem::resize_file(folder.Path() / "DOC.TXT", std::uintmax_t{2} << 30);
    std::uint64_t reads = console::HandleCalls().Reads;
    viewer::LoadFirstWindow();
    ASSERT_TRUE(IndexAll());
    EXPECT_EQ(State().IndexedLines, 700);
    EXPECT_LT(console::HandleCalls().Reads - reads, 2000u);
    EXPECT_LT(console::StringSpace::Held(), 64u * 1024);
    ExpectTableMatches(head);
}

}  // namespace
