// Page fills forward, the last page aligned to the end of the document or of the table, and
// the operating-system calls that reading a line costs.
#include <string>
#include <vector>

#include "console/file_services.h"
#include "reference_document.h"
#include "window_fixture.h"

namespace {

using testing_support::NumberedDocument;
using testing_support::ReferenceLines;
using viewer::State;

class PageFill : public testing_support::WindowFixture {
 protected:
    // As PgDn leaves it: the file at the recorded start of line NextLine.
    void FillPageFrom(std::int16_t nextLine) {
        State().NextLine = nextLine;
        support::FileSeek(State().FileHandle,
                          State().LineOffsetTable[static_cast<std::size_t>(nextLine)] - 1);
        viewer::FillPage();
    }
    static std::vector<std::string> Lines(int first, int count) {
        std::vector<std::string> lines;
        for (int k = first; k < first + count; ++k) lines.push_back("line " + std::to_string(k));
        return lines;
    }
};

TEST_F(PageFill, FillsForwardAndAlignsTheLastPageToTheEnd) {
    const struct {
        const char* Name;
        int Lines;
        bool IndexFirst;
        std::int16_t NextLine;  // before the fill
        int FirstShown;
        std::int16_t NextAfter;
    } cases[] = {
        {"a page in the middle", 100, false, 23, 23, 45},
        {"fewer than a page follow", 100, true, 92, 79, 101},
        {"the page ends with the document", 44, false, 23, 23, 45},
        {"the page ends at line 699", 1000, true, 690, 678, 700},
        {"the window is at the table's end", 1000, true, 700, 678, 700},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string bytes = NumberedDocument(c.Lines);
        OpenDocument(bytes);
        viewer::LoadFirstWindow();
        if (c.IndexFirst) {
            ASSERT_TRUE(IndexAll());
        }
        FillPageFrom(c.NextLine);
        EXPECT_EQ(Window(), Lines(c.FirstShown, 22));
        EXPECT_EQ(State().NextLine, c.NextAfter);
        auto reference = ReferenceLines(bytes, static_cast<std::size_t>(State().NextLine));
        for (std::int16_t k = 1; k <= State().NextLine; ++k) {
            SCOPED_TRACE("entry " + std::to_string(k));
            EXPECT_EQ(State().LineOffsetTable[static_cast<std::size_t>(k)],
                      reference[static_cast<std::size_t>(k - 1)].Start);
        }
        EXPECT_EQ(State().LineOffsetTable.size(), 701u);
    }
}

// The first pass measures the lines it shows; the second, which reads the last page again,
// leaves LongestLine alone.
TEST_F(PageFill, OnlyTheFirstPassMeasures) {
    std::string bytes;
    for (int k = 1; k <= 30; ++k) {
        bytes += (k == 9 ? std::string(120, 'w') : "line " + std::to_string(k)) + "\r\n";
    }
    OpenDocument(bytes);
    viewer::LoadFirstWindow();
    EXPECT_EQ(State().LongestLine, 120);
    State().LongestLine = 0;
    FillPageFrom(23);  // shows 23 to 30 first, then the last page, 9 to 30
    EXPECT_EQ(Window()[0], std::string(120, 'w'));
    EXPECT_EQ(Window()[21], "line 30");
    EXPECT_EQ(State().LongestLine, 7);  // "line 23" to "line 30"
}

TEST_F(PageFill, PreparesTheLinesItReads) {
    std::string bytes = NumberedDocument(40) + "\ttab\r\n" + NumberedDocument(30);
    OpenDocument(bytes, 22, -1);
    viewer::LoadFirstWindow();
    FillPageFrom(23);
    EXPECT_EQ(Window()[18], "        tab");  // line 41
    EXPECT_EQ(State().LongestLine, 11);
}

// A window that holds fewer lines than it has rows (a short document, or a first fill that a
// failed read stopped) shows its last page from line 1, never from a line before it.
TEST_F(PageFill, LastPageOfAShortWindowStartsAtLine1) {
    OpenDocument(NumberedDocument(5));
    viewer::LoadFirstWindow();
    FillPageFrom(State().NextLine);
    std::vector<std::string> expected = Lines(1, 5);
    expected.resize(22);
    EXPECT_EQ(Window(), expected);
    EXPECT_EQ(State().NextLine, 23);
}

// A line that enters the window costs one move to its start and one read per 82 bytes, plus
// at most one relative move past its line end.
TEST_F(PageFill, ReadingALineCostsOneSeekAndOneReadPerPiece) {
    const struct {
        const char* Name;
        std::string Bytes;
        std::uint64_t Reads;
        std::uint64_t Seeks;
    } cases[] = {
        {"10 characters", std::string(10, 'a') + "\r\nnext line\r\n", 1, 2},
        {"80 characters: the line end closes the block", std::string(80, 'a') + "\r\nnext\r\n", 1,
         1},
        {"82 characters", std::string(82, 'a') + "\r\nnext line\r\n", 2, 2},
        {"200 characters", std::string(200, 'a') + "\r\n" + std::string(90, 'n'), 3, 2},
        {"last line without line end", std::string(30, 'a'), 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        OpenDocument(c.Bytes);
        State().FillSlot = 1;
        console::HandleCallCounts before = console::HandleCalls();
        support::FileSeek(State().FileHandle, 0);
        viewer::ReadWindowLine();
        EXPECT_EQ(console::HandleCalls().Reads - before.Reads, c.Reads);
        EXPECT_EQ(console::HandleCalls().Seeks - before.Seeks, c.Seeks);
    }
}

// An indexer step adds the end test at the frontier (one read, one move back) to the line.
TEST_F(PageFill, IndexerStepCostsTheLineAndTheEndTest) {
    OpenDocument(NumberedDocument(30));
    viewer::LoadFirstWindow();
    console::HandleCallCounts before = console::HandleCalls();
    viewer::IndexOneLine();
    EXPECT_EQ(console::HandleCalls().Reads - before.Reads, 2u);
    EXPECT_EQ(console::HandleCalls().Seeks - before.Seeks, 3u);
}

}  // namespace
