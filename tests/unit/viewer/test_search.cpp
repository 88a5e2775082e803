// The search itself: case, the fresh and the continued search, wrapping, the 699-line limit,
// the index steps beyond the frontier, moving and shifting the window to a match, its
// highlight, and the memory guard. Expected lines and columns come from the fixture text.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "search_fixture.h"

namespace {

using testing_support::Differences;
using testing_support::Document;
using testing_support::ExtendedKey;
using testing_support::Grid;
using testing_support::kEnter;
using testing_support::Keys;
using testing_support::kWindowColor;
using testing_support::ReferenceLines;
using testing_support::SearchMemory;
using testing_support::State;
using testing_support::Typed;

class Search : public testing_support::SearchFixture {};

TEST_F(Search, IgnoresTheCaseOfAToZOnly) {
    const struct {
        std::string Typed;
        std::string Line5;
        std::int16_t Filter;
        int Column;  // 0: not found
    } cases[] = {
        {"abc", "xx Abc xx", 0, 4},
        {"ABC", "xx aBc", 0, 4},
        {"aBc", "abc", 0, 1},
        {"\x82", "caf\x82", 0, 4},  // e acute
        {"\x82", "CAF\x90", 0, 0},  // E acute is another character
        {"\x90", "caf\x82", 0, 0},
        {"a b",
         "xa\x01"
         "b",
         1, 2},  // the filter shows the control character as a blank
        {"a b",
         "xa\x01"
         "b",
         0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Typed + " in " + c.Line5);
        ForgetSearches();
        Open(Document(30, {{5, c.Line5}}), c.Filter);
        if (c.Column == 0) {
            ExpectNotFound(Typed(c.Typed));
            EXPECT_EQ(SearchMemory().SearchFound, 0);
        } else {
            Press(Typed(c.Typed));
            ExpectMatch(5, c.Column);
        }
    }
}

// Enter on the unchanged text finds the next occurrence, in the same line first, then after
// wrapping; occurrences may overlap.
TEST_F(Search, ContinuedSearchStepsThroughEveryOccurrence) {
    struct Step {
        int Line;
        int Column;
        int Top;  // the window's top line afterwards
        int Wrapped;
    };
    const struct {
        std::string Text;
        std::vector<Step> Steps;
    } cases[] = {
        {"foo", {{3, 1, 1, 0}, {3, 9, 1, 0}, {3, 1, 1, 1}}},
        {"aa", {{4, 1, 1, 0}, {4, 2, 1, 0}, {4, 3, 1, 0}, {4, 1, 1, 1}}},
        {"line 2",
         {{2, 1, 1, 0},
          {20, 1, 1, 0},
          {22, 1, 1, 0},
          {23, 1, 9, 0},
          {29, 1, 9, 0},
          {2, 1, 1, 1}}},  // line 23 brings up the last page, lines 9 to 30
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        ForgetSearches();
        Open(Document(30, {{3, "FOO and FOO"},
                           {4, "AAAA"},
                           {21, "-"},
                           {24, "-"},
                           {25, "-"},
                           {26, "-"},
                           {27, "-"},
                           {28, "-"}}));
        for (std::size_t k = 0; k < c.Steps.size(); ++k) {
            const Step& step = c.Steps[k];
            SCOPED_TRACE("to line " + std::to_string(step.Line));
            Press(k == 0 ? Typed(c.Text) : Keys{kEnter});
            ExpectMatch(step.Line, step.Column);
            EXPECT_EQ(SearchMemory().SearchWrapped, step.Wrapped);
            ExpectWindow(step.Top, step.Line - step.Top + 2, step.Column + 1,
                         static_cast<int>(c.Text.size()));
        }
    }
}

// The second F3 goes on from the last match only with the text unchanged (in upper case, as
// the prompt shows it) and the window where that match left it.
TEST_F(Search, FreshSearchUnlessTheTextAndTheWindowAreUnchanged) {
    const struct {
        const char* Name;
        Keys Second;
        int LinesDown;  // scrolled between the two searches
        int Line;
        std::int16_t StartLine;
    } cases[] = {
        {"Enter on the unchanged text", {kEnter}, 0, 10, 3},
        {"the same text typed again in upper case", Typed("FOO"), 0, 10, 3},
        {"the same text typed again in lower case", Typed("foo"), 0, 3, 1},
        {"after one line down", {kEnter}, 1, 3, 2},
        {"after three lines down", {kEnter}, 3, 10, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ForgetSearches();
        Open(Document(100, {{3, "FOO"}, {10, "FOO"}}));
        Press(Typed("foo"));
        ExpectMatch(3, 1);
        for (int k = 0; k < c.LinesDown; ++k) ScrollDownOneLine();
        Press(c.Second);
        ExpectMatch(c.Line, 1);
        EXPECT_EQ(SearchMemory().SearchStartLine, c.StartLine);
        const int top = 1 + c.LinesDown;
        ExpectWindow(top, c.Line - top + 2, 2, 3);
    }
}

// A match outside the window brings its line in with one line above it, or the last page when
// the document ends first; a match in the window leaves it where it is.
TEST_F(Search, AMatchOutsideTheWindowMovesIt) {
    const struct {
        const char* Name;
        int Line;  // of the only "the needle"
        bool LastLineEnded;
        int WindowTop;  // before the search
        int Top;        // after it
    } cases[] = {
        {"in the window's top line", 1, true, 1, 1},
        {"in the window's bottom line", 22, true, 1, 1},
        {"just below the window", 23, true, 1, 22},
        {"in the middle of the document", 50, true, 1, 49},
        {"a few lines before the end", 95, true, 1, 79},
        {"in the last line", 100, true, 1, 79},
        {"in the last line, which has no line end", 100, false, 1, 79},
        {"above the window: the search wraps to line 1", 2, true, 30, 1},
        {"in line 1, above the window", 1, true, 30, 1},
        {"just above the window", 29, true, 30, 28},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ForgetSearches();
        Open(Document(100, {{c.Line, "the needle"}}, c.LastLineEnded));
        if (c.WindowTop != 1) ShowPageFrom(static_cast<std::int16_t>(c.WindowTop));
        Press(Typed("needle"));
        ExpectMatch(c.Line, 5);
        EXPECT_EQ(SearchMemory().SearchWrapped, c.Line < c.WindowTop ? 1 : 0);
        EXPECT_EQ(SearchMemory().MatchRow, c.Line - c.Top + 1);
        EXPECT_EQ(SearchMemory().SearchWindowMark, c.Top + 22);
        ExpectWindow(c.Top, c.Line - c.Top + 2, 6, 6);
    }
}

// The match is kept clear of the window's last column: LeftColumn moves so that the match
// begins in the middle (window column 40 of 78) when it would reach the last column.
TEST_F(Search, ShiftsTheTextSidewaysToShowTheMatch) {
    const struct {
        const char* Name;
        std::string Line1;
        std::int16_t LeftBefore;
        int Column;  // of the match in the line as shown
        std::int16_t LeftAfter;
        int WindowColumn;
    } cases[] = {
        {"at character 150", std::string(149, '.') + "NEEDLE" + std::string(9, '.'), 1, 150, 111,
         40},
        {"ending one column before the last", std::string(71, '.') + "NEEDLE..", 1, 72, 1, 72},
        {"ending in the last column", std::string(72, '.') + "NEEDLE..", 1, 73, 34, 40},
        {"left of LeftColumn", std::string(9, '.') + "NEEDLE" + std::string(90, '.'), 50, 10, 1,
         10},
        {"starting at LeftColumn", std::string(9, '.') + "NEEDLE" + std::string(90, '.'), 10, 10, 1,
         10},
        {"inside the shifted window", std::string(19, '.') + "NEEDLE" + std::string(90, '.'), 5, 20,
         5, 16},
        {"far right inside the shifted window", std::string(149, '.') + "NEEDLE.", 100, 150, 100,
         51},
        {"after a tab", "\tNEEDLE", 1, 9, 1, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ForgetSearches();
        Open(Document(30, {{1, c.Line1}}));
        State().LeftColumn = c.LeftBefore;
        KeyLoopRepaint();
        Press(Typed("needle"));
        ExpectMatch(1, c.Column);
        EXPECT_EQ(State().LeftColumn, c.LeftAfter);
        EXPECT_EQ(SearchMemory().MatchWindowColumn, c.WindowColumn);
        ExpectWindow(1, 2, 1 + c.WindowColumn, 6);
    }
}

// The viewer runs with 78 columns; in a narrower window the match is still shifted into
// view, LeftColumn stays at 1 or more and the highlight stays inside the window's text cells.
TEST_F(Search, NarrowWindowsKeepTheHighlightInside) {
    const struct {
        std::int16_t Width;
        std::string Line1;
        std::int16_t LeftAfter;
        int WindowColumn;
        int FirstLit, LastLit;  // screen columns
    } cases[] = {
        {20, std::string(149, '.') + "NEEDLE", 140, 11, 12, 17},
        {5, "xNEEDLE", 1, 2, 3, 6},
        {5, std::string(149, '.') + "NEEDLE", 148, 3, 4, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Width) + " columns, " + std::to_string(c.Line1.size()));
        ForgetSearches();
        Open(Document(30, {{1, c.Line1}}));
        State().Width = c.Width;
        const Grid before = Screen();
        Press(Typed("needle"));
        EXPECT_EQ(State().LeftColumn, c.LeftAfter);
        EXPECT_EQ(SearchMemory().MatchWindowColumn, c.WindowColumn);
        for (int column = 2; column <= 80; ++column) {
            const int cell = console::TextScreen::IndexOf(2, column);
            if (column > 1 + c.Width) {
                ASSERT_EQ(Screen()[cell], before[cell]) << "column " << column << " is outside";
                continue;
            }
            const bool lit = column >= c.FirstLit && column <= c.LastLit;
            ASSERT_EQ(console.AttributeAt(2, column),
                      lit ? testing_support::kBoxColor : kWindowColor)
                << "column " << column;
        }
    }
}

// Only lines 1 to 699 of a longer document can be shown, so only they are searched.
TEST_F(Search, SearchesLines1To699Only) {
    const struct {
        const char* Name;
        std::vector<std::pair<int, std::string>> Needles;
        int Line;  // 0: not found
        int Top;
    } cases[] = {
        {"line 698", {{698, "the needle"}}, 698, 678},
        {"line 699", {{699, "the needle"}}, 699, 678},
        {"line 700", {{700, "the needle"}}, 0, 1},
        {"lines 700 and 750", {{700, "the needle"}, {750, "the needle"}}, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ForgetSearches();
        Open(Document(750, c.Needles));
        if (c.Line == 0) {
            ExpectNotFound(Typed("needle"));
            EXPECT_EQ(State().IndexedLines, 700);  // line 699 was read, line 700 never
        } else {
            Press(Typed("needle"));
            ExpectMatch(c.Line, 5);
        }
        ExpectWindow(c.Top, c.Line == 0 ? 0 : c.Line - c.Top + 2, 6, 6);
    }
}

TEST_F(Search, LeadingBlanksAreSearchedForAndTrailingOnesAreNot) {
    const struct {
        std::string Typed;
        std::string Text;
        int Line;  // 0: not found
        int Column;
    } cases[] = {
        {" foo", " FOO", 8, 4},
        {"foo   ", "FOO", 5, 2},
        {"  foo", "  FOO", 0, 0},
        {"o h", "O H", 5, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("\"" + c.Typed + "\"");
        ForgetSearches();
        Open(Document(30, {{5, "XFOO here"}, {8, "say FOO"}, {12, "FOO"}}));
        if (c.Line == 0) {
            ExpectNotFound(Typed(c.Typed));
        } else {
            Press(Typed(c.Typed));
            ExpectMatch(c.Line, c.Column);
        }
        EXPECT_EQ(console::ToStd(SearchMemory().SearchText), c.Text);
    }
}

// Lines beyond the index's frontier are read by the indexer, whose table entries then agree
// with an independent reading of the file.
TEST_F(Search, IndexesTheLinesItReadsBeyondTheFrontier) {
    const struct {
        const char* Name;
        std::vector<std::pair<int, std::string>> Needles;
        std::int16_t IndexedLines;
        bool Complete;
    } cases[] = {
        {"a match in line 60", {{60, "the needle"}}, 61, false},
        {"no match", {}, 101, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ForgetSearches();
        Open(Document(100, c.Needles));
        ASSERT_EQ(State().IndexedLines, 23);
        if (c.Complete) {
            ExpectNotFound(Typed("needle"));
        } else {
            Press(Typed("needle"));
        }
        EXPECT_EQ(State().IndexedLines, c.IndexedLines);
        EXPECT_EQ(State().IndexComplete != 0, c.Complete);
        auto reference = ReferenceLines(document, static_cast<std::size_t>(c.IndexedLines));
        for (std::size_t k = 1; k <= static_cast<std::size_t>(c.IndexedLines); ++k) {
            ASSERT_EQ(State().LineOffsetTable[k], reference[k - 1].Start) << "entry " << k;
        }
    }
}

// Without a match the window stays where it was; the search stops just after its start line.
TEST_F(Search, NoMatchLeavesTheWindowAlone) {
    Open(Document(100, {{40, ".........FOO"}}));
    ShowPageFrom(30);
    State().LeftColumn = 5;
    KeyLoopRepaint();
    Press(Typed("foo"));
    ExpectMatch(40, 10);
    ExpectNotFound(Typed("zebra"));
    EXPECT_EQ(State().LeftColumn, 5);
    EXPECT_EQ(SearchMemory().SearchWindowMark, 52);
    EXPECT_EQ(SearchMemory().SearchStartLine, 30);
    EXPECT_EQ(SearchMemory().SearchLine, 31);
    EXPECT_EQ(SearchMemory().MatchColumn, 0);
    EXPECT_EQ(SearchMemory().SearchWrapped, 1);
    EXPECT_EQ(SearchMemory().SearchFound, 0);
    ExpectWindow(30);
}

// The search leaves Color at -1, so the key loop's next repaint keeps the highlight; the one
// after it, in the window colour again, removes it.
TEST_F(Search, TheHighlightLastsOneRepaint) {
    Open(Document(30, {{7, "the needle"}}));
    console.AddKeys(Typed("needle"));
    viewer::RunSearch();
    EXPECT_EQ(State().Color, -1);
    KeyLoopRepaint();
    EXPECT_EQ(State().Color, kWindowColor);
    ExpectWindow(1, 8, 6, 6);
    KeyLoopRepaint();
    ExpectWindow(1);
}

// The memory belongs to the run: after the viewer has opened the document again (as after
// printing) with the window where the last match left it, Enter goes on from that match.
TEST_F(Search, TheMemorySurvivesTheViewersRestart) {
    const std::string bytes = Document(30, {{3, "FOO"}, {10, "FOO"}});
    Open(bytes);
    Press(Typed("foo"));
    ExpectMatch(3, 1);
    Open(bytes);
    Press({kEnter});
    ExpectMatch(10, 1);
}

// A line that needs a further piece while free string space is short leaves the viewer by
// the memory guard's exit with file error 14; the prompt is gone by then.
TEST_F(Search, TheMemoryGuardLeavesTheViewer) {
    const struct {
        const char* Name;
        int LongLine;
    } cases[] = {
        {"a long line read from its recorded start", 1},
        {"a long line beyond the index's frontier", 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ForgetSearches();
        Open(Document(100, {{c.LongLine, std::string(200, 'w')}}));
        const Grid before = Screen();
        console::StringSpace::SetSize(console::StringSpace::Held() + 1500);
        console.AddKeys(Typed("needle"));
        EXPECT_THROW(viewer::RunSearch(), viewer::MemoryGuardExit);
        console::StringSpace::SetSize(console::kDefaultStringSpace);
        EXPECT_EQ(support::FileErrorCode(), 14);
        EXPECT_EQ(Differences(Screen(), before), std::vector<std::string>());
        EXPECT_TRUE(SearchMemory().SearchSave.empty());
    }
}

// A search that went on from an earlier match finds it again at the latest when it comes round
// to that line; if the document was rewritten meanwhile and lost the text, it says so instead
// of searching for ever.
TEST_F(Search, ADocumentRewrittenUnderTheViewerEndsTheSearch) {
    const struct {
        const char* Name;
        std::string Rewritten;
    } cases[] = {
        {"the text is gone", Document(100, {})},
        {"the document is shorter than the match's line", "one\r\ntwo\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ForgetSearches();
        Open(Document(100, {{5, "FOO"}, {60, "FOO"}}));
        Press(Typed("foo"));
        Press({kEnter});
        ExpectMatch(60, 1);
        folder.Write("DOC.TXT", c.Rewritten);
        ExpectNotFound({kEnter});
        EXPECT_EQ(State().NextLine, 81);
    }
}

}  // namespace
