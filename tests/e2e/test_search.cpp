// The search through the terminal: the prompt box with its shadow, a match that moves the
// window, shifts it sideways and is shown in black on light grey, F3 and Enter again for the
// next match with the wrap to line 1, and the box that says nothing was found.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/e2e/manual_program.h"
#include "tests/e2e/viewer_model.h"

namespace e2e {
namespace {

constexpr const char* kTerms[] = {"xterm-256color", "linux"};

// Lines of 90 characters, so that the boxes' shadows fall on text. "zebra" stands twice in
// line 60 and once in line 90; "quagga" at character 150 of line 95.
std::string SearchManual() {
    const std::string filler = " lorem ipsum dolor sit amet, consectetur adipiscing elit,";
    std::string bytes;
    for (int k = 1; k <= 100; ++k) {
        char number[16];
        std::snprintf(number, sizeof number, "Line %03d:", k);
        std::string line = number;
        if (k == 60) line += " the Zebra met a ZEBRA";
        if (k == 90) line += " one more zebra";
        std::size_t length = k == 95 ? 170 : 90;
        while (line.size() < length) line += filler;
        line.resize(length);
        if (k == 95) line.replace(149, 6, "quagga");
        bytes += line + "\r\n";
    }
    return bytes;
}

// A box's row: its left and right character, filled with another.
std::string BoxRow(const std::string& left, const std::string& fill, int inner,
                   const std::string& right) {
    std::string row = left;
    for (int i = 0; i < inner; ++i) row += fill;
    return row + right;
}

struct Rect {
    int top, left, bottom, right;
    bool Contains(int row, int column) const {
        return row >= top && row <= bottom && column >= left && column <= right;
    }
};

// The characters of the prompt box, rows 4 to 8, columns 10 to 70, with the field's text.
std::vector<std::string> PromptRows(const std::string& field) {
    std::string fieldText = field + std::string(37 - field.size(), ' ');
    return {
        BoxRow("╔", "═", 59, "╗"),
        "║" + std::string(20, ' ') + BoxRow("┌", "─", 37, "┐") + "║",
        "║ Enter Search Text: │" + fieldText + "│║",
        "║" + std::string(20, ' ') + BoxRow("└", "─", 37, "┘") + "║",
        BoxRow("╚", "═", 59, "╝"),
    };
}

// A box as it must stand: its rectangle, the text of its rows from its top-left corner, and
// the rectangles of its shadow.
struct BoxShape {
    Rect box;
    std::vector<std::string> rows;
    std::vector<Rect> shadow;
};

BoxShape PromptBox(const std::string& field) {
    return {{4, 10, 8, 70}, PromptRows(field), {{5, 71, 8, 72}, {9, 12, 9, 72}}};
}

const BoxShape kNotFoundBox = {
    {4, 30, 6, 49},
    {BoxRow("╔", "═", 18, "╗"), "║ Match not found! ║", BoxRow("╚", "═", 18, "╝")},
    {{5, 50, 6, 51}, {7, 32, 7, 51}},
};

std::string ShadowCharactersChanged(const VtermScreen& screen, const std::vector<ShownCell>& before,
                                    const Rect& r) {
    std::string problems;
    for (int row = r.top; row <= r.bottom; ++row) {
        for (int column = r.left; column <= r.right; ++column) {
            if (screen.Cell(row, column).Shown() != CellOf(before, row, column).Char) {
                problems += "row " + std::to_string(row) + " column " + std::to_string(column) +
                            ": the shadow changed the character\n";
            }
        }
    }
    return problems;
}

// The box in black on light grey, its shadow in dark grey on black over the characters that
// were there, and the rest of the screen as it was.
std::string BoxDifference(const VtermScreen& screen, const std::vector<ShownCell>& before,
                          const BoxShape& shape, int colours) {
    std::string problems;
    const Rect& box = shape.box;
    for (std::size_t i = 0; i < shape.rows.size(); ++i) {
        problems += TextDifference(screen, box.top + static_cast<int>(i), box.left, shape.rows[i]);
    }
    problems += RegionColourDifference(screen, box.top, box.left, box.bottom, box.right, kBoxColour,
                                       colours);
    for (const Rect& r : shape.shadow) {
        problems += RegionColourDifference(screen, r.top, r.left, r.bottom, r.right, kShadowColour,
                                           colours);
        problems += ShadowCharactersChanged(screen, before, r);
    }
    problems += SnapshotDifference(screen, before, [&](int row, int column) {
        return box.Contains(row, column) ||
               std::any_of(shape.shadow.begin(), shape.shadow.end(),
                           [&](const Rect& r) { return r.Contains(row, column); });
    });
    return problems;
}

std::string WaitForBox(ProgramRun& session, const std::vector<ShownCell>& before,
                       const BoxShape& shape) {
    int colours = TerminalColours(session.Options().Term);
    auto difference = [&](const VtermScreen& s) {
        return BoxDifference(s, before, shape, colours);
    };
    if (session.WaitFor([&](const VtermScreen& s) { return difference(s).empty(); })) return "";
    return difference(session.Screen()) + session.Dump();
}

std::string WaitForSnapshot(ProgramRun& session, const std::vector<ShownCell>& before) {
    auto same = [&](const VtermScreen& s) { return SnapshotDifference(s, before).empty(); };
    if (session.WaitFor(same)) return "";
    return SnapshotDifference(session.Screen(), before) + session.Dump();
}

// Where a match leaves the viewer, and the highlight: length cells from a screen row and
// column. With the index complete, the right diamond stands at (top * 20) / 101 and the bottom
// one at (76 * left) / 170, 170 being the longest line.
struct Match {
    View view;
    int row;
    int column;
    int length;
};

// The window and its frame at the view, the highlight in black on light grey and the rest of
// the window in its colour.
std::string WaitForMatch(ProgramRun& session, const std::vector<std::string>& lines,
                         const Match& m) {
    int colours = TerminalColours(session.Options().Term);
    auto difference = [&](const VtermScreen& s) {
        std::string problems = WindowDifference(s, lines, m.view.Top, m.view.Left);
        problems += FrameDifference(s, m.view.VThumb, m.view.HThumb, colours);
        problems += RegionColourDifference(s, m.row, m.column, m.row, m.column + m.length - 1,
                                           kBoxColour, colours);
        for (int r = kFirstTextRow; r < kFirstTextRow + kWindowHeight; ++r) {
            for (int c = kFirstTextColumn; c < kFirstTextColumn + kWindowWidth; ++c) {
                if (r == m.row && c >= m.column && c < m.column + m.length) continue;
                std::string d = CellColourDifference(s.Cell(r, c), kWindowColour, colours);
                if (!d.empty()) {
                    problems += "row " + std::to_string(r) + " column " + std::to_string(c) + ": " +
                                d + "\n";
                }
            }
        }
        return problems;
    };
    if (session.WaitFor([&](const VtermScreen& s) { return difference(s).empty(); })) return "";
    return difference(session.Screen()) + session.Dump();
}

const Sandbox& WithManual(const Sandbox& sandbox, const std::string& bytes) {
    sandbox.Write("MANUAL.TXT", bytes);
    return sandbox;
}

// The viewer on the search manual.
struct SearchRun {
    explicit SearchRun(const char* term)
        : lines(ReadDocumentLines(SearchManual())),
          session(WithManual(sandbox, SearchManual()), ManualOptions(term)) {}
    // The first page, then End and Home: the whole document is indexed, so the diamonds
    // follow every later move at once.
    bool Started() {
        if (!WaitForView(session, lines, View{}).empty()) return false;
        session.Press(Key::End);
        if (!WaitForView(session, lines, View{79, 1, 15, 0}).empty()) return false;
        session.Press(Key::Home);
        return WaitForView(session, lines, View{}).empty();
    }
    // F3, the text once the prompt asks for it, and Enter.
    bool Search(std::string_view text) {
        session.Press(Key::F3);
        if (!session.WaitForText(6, 11, " Enter Search Text: ")) return false;
        session.Type(text);
        session.Press(Key::Enter);
        return true;
    }

    Sandbox sandbox;
    std::vector<std::string> lines;
    ProgramRun session;
};

TEST(Search, PromptBoxStandsCellForCellAndEscapeRestoresTheScreen) {
    for (const char* term : kTerms) {
        SCOPED_TRACE(term);
        SearchRun run(term);
        ASSERT_TRUE(run.Started()) << run.session.Dump();
        auto before = Snapshot(run.session.Screen());
        run.session.Press(Key::F3);
        EXPECT_TRUE(Holds(WaitForBox(run.session, before, PromptBox(""))));
        run.session.Press(Key::Escape);
        EXPECT_TRUE(Holds(WaitForSnapshot(run.session, before)));
        // Escape in the prompt ends the search, not the program.
        run.session.Press(Key::Down);
        EXPECT_TRUE(Holds(WaitForView(run.session, run.lines, View{2, 1, 0, 0})));
    }
}

struct FreshSearch {
    const char* typed;
    Match match;
};

// From the first page: a match in the window's top line leaves the window; one below it
// brings its line up with one line above; one near the end brings the last page; one past
// the right edge shifts the text so that the match begins in window column 40. Line 60's
// first "zebra" is at character 15, line 90's "one more" at 11.
const FreshSearch kFreshSearches[] = {
    {"line 001", {{1, 1, 0, 0}, 2, 2, 8}},      {"zebra", {{59, 1, 11, 0}, 3, 16, 5}},
    {"zEbRa", {{59, 1, 11, 0}, 3, 16, 5}},      {"one more ZEBRA", {{79, 1, 15, 0}, 13, 12, 14}},
    {"quagga", {{79, 111, 15, 49}, 18, 41, 6}},
};

TEST(Search, FreshSearchMovesTheWindowAndHighlightsTheMatch) {
    for (const char* term : kTerms) {
        for (const auto& c : kFreshSearches) {
            SCOPED_TRACE(std::string(term) + ", " + c.typed);
            SearchRun run(term);
            ASSERT_TRUE(run.Started()) << run.session.Dump();
            ASSERT_TRUE(run.Search(c.typed)) << run.session.Dump();
            EXPECT_TRUE(Holds(WaitForMatch(run.session, run.lines, c.match)));
        }
    }
}

const Match kFirstZebra = {{59, 1, 11, 0}, 3, 16, 5};

// The highlight outlives the repaint that follows the search and an ignored key: it still
// stands beside the next prompt (which leaves row 3 alone), and goes with the repaint after it.
TEST(Search, HighlightLastsUntilTheNextKeyThatActs) {
    SearchRun run("xterm-256color");
    ASSERT_TRUE(run.Started()) << run.session.Dump();
    ASSERT_TRUE(run.Search("zebra")) << run.session.Dump();
    ASSERT_TRUE(Holds(WaitForMatch(run.session, run.lines, kFirstZebra)));
    run.session.Type("x");
    run.session.Press(Key::F3);
    ASSERT_TRUE(run.session.WaitForText(6, 11, " Enter Search Text: ")) << run.session.Dump();
    EXPECT_TRUE(Holds(RegionColourDifference(run.session.Screen(), 3, 16, 3, 20, kBoxColour, 256)));
    run.session.Press(Key::Escape);
    // No highlight: the whole window in its own colour.
    EXPECT_TRUE(Holds(WaitForMatch(run.session, run.lines, {kFirstZebra.view, 3, 2, 0})));
}

// F3 and Enter on the text the prompt shows again go on from the last match: the second
// occurrence in the same line (character 27), the next line that holds it (line 90, at 20),
// and round to line 60 again.
TEST(Search, F3EnterAgainFindsTheNextMatchAndWraps) {
    const Match nexts[] = {
        {{59, 1, 11, 0}, 3, 28, 5},
        {{79, 1, 15, 0}, 13, 21, 5},
        kFirstZebra,
    };
    for (const char* term : kTerms) {
        SCOPED_TRACE(term);
        SearchRun run(term);
        ASSERT_TRUE(run.Started()) << run.session.Dump();
        ASSERT_TRUE(run.Search("zebra")) << run.session.Dump();
        ASSERT_TRUE(Holds(WaitForMatch(run.session, run.lines, kFirstZebra)));
        for (const auto& next : nexts) {
            SCOPED_TRACE("next match at row " + std::to_string(next.row) + " column " +
                         std::to_string(next.column));
            auto before = Snapshot(run.session.Screen());
            run.session.Press(Key::F3);
            // The prompt shows the last text in upper case.
            EXPECT_TRUE(Holds(WaitForBox(run.session, before, PromptBox("ZEBRA"))));
            run.session.Press(Key::Enter);
            EXPECT_TRUE(Holds(WaitForMatch(run.session, run.lines, next)));
        }
    }
}
TEST(Search, MatchNotFoundBoxThenTheScreenAsBefore) {
    for (const char* term : kTerms) {
        SCOPED_TRACE(term);
        SearchRun run(term);
        ASSERT_TRUE(run.Started()) << run.session.Dump();
        auto before = Snapshot(run.session.Screen());
        ASSERT_TRUE(run.Search("qqqq")) << run.session.Dump();
        EXPECT_TRUE(Holds(WaitForBox(run.session, before, kNotFoundBox)));
        // The key that takes the box away does nothing else: a Down after it moves one line.
        run.session.Press(Key::Down);
        EXPECT_TRUE(Holds(WaitForSnapshot(run.session, before)));
        run.session.Press(Key::Down);
        EXPECT_TRUE(Holds(WaitForView(run.session, run.lines, View{2, 1, 0, 0})));
    }
}

}  // namespace
}  // namespace e2e
