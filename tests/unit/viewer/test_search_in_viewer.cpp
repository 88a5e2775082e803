// F3 through the viewer's own key loop: the highlight that the search leaves survives the
// loop's next repaint and an ignored key, and goes with the next carried-out key; the message
// box leaves the window as it was; a match below a window of any height is shown; a search
// from the last line that can be shown ends; and after a search in a short document no text
// follows the window.
#include <cstdint>
#include <string>
#include <vector>

#include "search_fixture.h"
#include "viewer/view_document.h"

namespace {

using testing_support::Document;
using testing_support::ExtendedKey;
using testing_support::Keys;
using testing_support::kWindowColor;
using testing_support::State;
using testing_support::Typed;

class SearchInViewer : public testing_support::SearchFixture {
 protected:
    // ViewDocument as the shell calls it (in a window of the given height), left waiting for a
    // key once the script runs out.
    void View(const std::string& bytes, const Keys& keys, std::int16_t height = 22) {
        ForgetSearches();
        viewer::ResetViewerState();
        support::ResetVideoState();
        document = bytes;
        folder.Write("DOC.TXT", bytes);
        console.AddKeys(keys);
        console::String name = console::ToString("doc.txt");
        std::int16_t width = 78, color = 31, filter = 0, action = 0;
        EXPECT_THROW(viewer::ViewDocument(name, width, height, color, filter, action),
                     console::ScriptExhausted);
    }
};

TEST_F(SearchInViewer, TheHighlightLastsUntilTheNextCarriedOutKey) {
    auto then = [](Keys keys, const Keys& more) {
        keys.insert(keys.end(), more.begin(), more.end());
        return keys;
    };
    const Keys search = then({ExtendedKey(console::scan::kF3)}, Typed("needle"));
    const struct {
        const char* Name;
        Keys After;
        int Top;
        bool Lit;
    } cases[] = {
        {"no further key", {}, 49, true},
        {"an ordinary key, which the loop ignores", {"x"}, 49, true},
        {"Down", {ExtendedKey(console::scan::kDown)}, 50, false},
        {"an extended key the loop does not handle", {ExtendedKey(console::scan::kF1)}, 49, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        View(Document(100, {{50, "the needle"}}), then(search, c.After));
        EXPECT_EQ(console.KeysLeft(), 0u);
        EXPECT_EQ(State().Color, kWindowColor);
        const int row = 50 - c.Top + 2;
        if (c.Lit) {
            ExpectWindow(c.Top, row, 6, 6);
        } else {
            ExpectWindow(c.Top);
        }
    }
}

// F3 without a match is a key carried out like any other, after which the indicators are
// updated; the search has indexed the whole document by then. The same viewer after End (which
// indexes it all) and Home is the screen to compare with.
TEST_F(SearchInViewer, NoMatchLeavesTheScreenAsItWas) {
    View(Document(100, {}), {ExtendedKey(console::scan::kEnd), ExtendedKey(console::scan::kHome)});
    const testing_support::Grid expected = Screen();
    View(Document(100, {}),
         {ExtendedKey(console::scan::kF3), "z", "e", "b", "r", "a", testing_support::kEnter, "x"});
    EXPECT_EQ(console.KeysLeft(), 0u);
    EXPECT_EQ(testing_support::Differences(Screen(), expected), std::vector<std::string>());
    ExpectWindow(1);
}

// A match below the window moves the window so that the matching line shows, highlighted.
// Where the window has room, the line before the match stays in view above it; a window of
// one row shows the matching line alone (it once showed only the line before, and the match
// was nowhere on the screen).
TEST_F(SearchInViewer, AMatchBelowTheWindowIsShownAndHighlighted) {
    const struct {
        std::int16_t Height;
        int MatchRow;  // window row of the matching line, 1 = top
    } cases[] = {{1, 1}, {2, 2}, {3, 2}, {5, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE("window of " + std::to_string(c.Height) + " rows");
        SetUp();
        View(Document(12, {{7, "xx foo"}}), {ExtendedKey(console::scan::kF3), "f", "o", "o", "\r"},
             c.Height);
        for (int row = 1; row <= c.Height; ++row) {
            const int screenRow = 1 + row;
            const std::string shown = console.Text(screenRow, 2, 6);
            if (row == c.MatchRow) {
                EXPECT_EQ(shown, "xx foo");
                for (int column = 2; column <= 7; ++column) {
                    EXPECT_EQ(console.AttributeAt(screenRow, column), column >= 5 ? 112 : 31)
                        << "column " << column;
                }
            } else {
                EXPECT_NE(shown, "xx foo") << "row " << row;
            }
        }
        TearDown();
    }
}

// A search for a text that occurs nowhere ends with "Match not found!" wherever it starts. A
// window of one row can stand on line 699, the last line that can be shown; a search starting
// there once never ended, as the line after its start is never reached (the search wraps to
// line 1 from there). Were it to loop again, this test would hang until the test run's
// timeout stops it.
TEST_F(SearchInViewer, ATextThatOccursNowhereIsReportedFromTheLastLine) {
    const std::int16_t heights[] = {1, 2, 22};
    for (std::int16_t h : heights) {
        SCOPED_TRACE("window of " + std::to_string(h) + " rows");
        SetUp();
        View(Document(750, {}),
             {ExtendedKey(console::scan::kEnd), ExtendedKey(console::scan::kF3), "z", "z", "z",
              "\r"},
             h);
        EXPECT_EQ(State().NextLine, 700);
        EXPECT_EQ(console.Text(5, 32, 16), "Match not found!");
        TearDown();
    }
}

// In a document shorter than the window, End, Home and PgUp put the window on lines 1 to 22,
// and the start of line 23 below it was never recorded. A search that reads a line leaves the
// file inside the document; Down and PgDn must still find no text below the window, and the
// window must stay on the document's lines (it once scrolled on into lines read from wherever
// the file stood).
TEST_F(SearchInViewer, NoTextFollowsAShortDocumentsWindowAfterASearch) {
    namespace scan = console::scan;
    const struct {
        const char* Name;
        int Before;  // puts the window on lines 1 to 22
        int After;   // would read below the window
    } cases[] = {
        {"End, search, Down", scan::kEnd, scan::kDown},
        {"End, search, PgDn", scan::kEnd, scan::kPgDn},
        {"Home, search, PgDn", scan::kHome, scan::kPgDn},
        {"PgUp, search, Down", scan::kPgUp, scan::kDown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        SetUp();
        // The search finds the H of alpha on line 1 and leaves the file just after that line.
        View("alpha\r\nbeta\r\ngamma\r\n",
             {ExtendedKey(c.Before), ExtendedKey(scan::kF3), "h", "\r", ExtendedKey(c.After)});
        const std::string rows[] = {"alpha", "beta", "gamma"};
        for (int row = 1; row <= 22; ++row) {
            std::string expected = row <= 3 ? rows[row - 1] : "";
            expected.resize(78, ' ');
            EXPECT_EQ(console.Text(1 + row, 2, 78), expected) << "row " << row;
        }
        TearDown();
    }
}

}  // namespace
