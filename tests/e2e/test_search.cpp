// The search through the terminal: the prompt box with its shadow, a match that moves the
// window, shifts it sideways and is shown in black on light grey, F3 and Enter again for the
// next match with the wrap to line 1, and the box that says nothing was found.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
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

std::string Upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// Character position (from 1) of the n-th occurrence (from 1) of an upper-case text in a line,
// in any case of letters.
int PositionOf(const std::string& line, const std::string& text, int n = 1) {
    std::size_t at = std::string::npos;
    for (int i = 0; i < n; ++i) at = Upper(line).find(text, at + 1);
    return static_cast<int>(at) + 1;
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
    bool Holds(int row, int column) const {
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
        return box.Holds(row, column) ||
               std::any_of(shape.shadow.begin(), shape.shadow.end(),
                           [&](const Rect& r) { return r.Holds(row, column); });
    });
    return problems;
}

std::string WaitForBox(TerminalSession& session, const std::vector<ShownCell>& before,
                       const BoxShape& shape) {
    int colours = TerminalColours(session.Options().Term);
    auto difference = [&](const VtermScreen& s) {
        return BoxDifference(s, before, shape, colours);
    };
    if (session.WaitFor([&](const VtermScreen& s) { return difference(s).empty(); })) return "";
    return difference(session.Screen()) + session.Dump();
}

std::string WaitForSnapshot(TerminalSession& session, const std::vector<ShownCell>& before) {
    auto same = [&](const VtermScreen& s) { return SnapshotDifference(s, before).empty(); };
    if (session.WaitFor(same)) return "";
    return SnapshotDifference(session.Screen(), before) + session.Dump();
}

// The window at a position with a highlight of length cells from a screen row and column, the
// rest of the window in its colour.
std::string WaitForMatch(TerminalSession& session, const std::vector<std::string>& lines, int top,
                         int left, int row, int column, int length) {
    int colours = TerminalColours(session.Options().Term);
    auto difference = [&](const VtermScreen& s) {
        std::string problems = WindowDifference(s, lines, top, left);
        problems +=
            RegionColourDifference(s, row, column, row, column + length - 1, kBoxColour, colours);
        for (int r = kFirstTextRow; r < kFirstTextRow + kWindowHeight; ++r) {
            for (int c = kFirstTextColumn; c < kFirstTextColumn + kWindowWidth; ++c) {
                if (r == row && c >= column && c < column + length) continue;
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
    bool Started() { return WaitForView(session, lines, View{}).empty(); }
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
    TerminalSession session;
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
    int line;  // of the match
    int top;
    int left;
    int row;     // of the highlight on the screen
    int column;  // its first cell on the screen
};

// From the first page: a match in the window's top line leaves the window; one below it
// brings its line up with one line above; one near the end brings the last page; one past
// the right edge shifts the text so that it begins in window column 40.
const FreshSearch kFreshSearches[] = {
    {"line 001", 1, 1, 1, 2, 2},     {"zebra", 60, 59, 1, 3, 0},
    {"zEbRa", 60, 59, 1, 3, 0},      {"one more ZEBRA", 90, 79, 1, 13, 0},
    {"quagga", 95, 79, 111, 18, 41},
};

TEST(Search, FreshSearchMovesTheWindowAndHighlightsTheMatch) {
    for (const char* term : kTerms) {
        for (const auto& c : kFreshSearches) {
            SCOPED_TRACE(std::string(term) + ", " + c.typed);
            SearchRun run(term);
            ASSERT_TRUE(run.Started()) << run.session.Dump();
            ASSERT_TRUE(run.Search(c.typed)) << run.session.Dump();
            std::string text = Upper(c.typed);
            int column =
                c.column != 0 ? c.column : PositionOf(run.lines[c.line - 1], text) + 1 - c.left + 1;
            int length = static_cast<int>(text.size());
            EXPECT_TRUE(
                Holds(WaitForMatch(run.session, run.lines, c.top, c.left, c.row, column, length)));
        }
    }
}

// The highlight outlives the repaint that follows the search and an ignored key: it still
// stands beside the next prompt (which leaves row 3 alone), and goes with the repaint after it.
TEST(Search, HighlightLastsUntilTheNextKeyThatActs) {
    SearchRun run("xterm-256color");
    ASSERT_TRUE(run.Started()) << run.session.Dump();
    ASSERT_TRUE(run.Search("zebra")) << run.session.Dump();
    int column = PositionOf(run.lines[59], "ZEBRA") + 1;
    ASSERT_TRUE(Holds(WaitForMatch(run.session, run.lines, 59, 1, 3, column, 5)));
    run.session.Type("x");
    run.session.Press(Key::F3);
    ASSERT_TRUE(run.session.WaitForText(6, 11, " Enter Search Text: ")) << run.session.Dump();
    EXPECT_TRUE(Holds(
        RegionColourDifference(run.session.Screen(), 3, column, 3, column + 4, kBoxColour, 256)));
    run.session.Press(Key::Escape);
    // No highlight: the whole window in its own colour.
    EXPECT_TRUE(Holds(WaitForMatch(run.session, run.lines, 59, 1, 3, 2, 0)));
}

// F3 and Enter on the text the prompt shows again go on from the last match: the second
// occurrence in the same line, the next line that holds it, and round to line 60 again.
TEST(Search, F3EnterAgainFindsTheNextMatchAndWraps) {
    for (const char* term : kTerms) {
        SCOPED_TRACE(term);
        SearchRun run(term);
        ASSERT_TRUE(run.Started()) << run.session.Dump();
        ASSERT_TRUE(run.Search("zebra")) << run.session.Dump();
        const std::string& line60 = run.lines[59];
        const std::string& line90 = run.lines[89];
        ASSERT_TRUE(Holds(
            WaitForMatch(run.session, run.lines, 59, 1, 3, PositionOf(line60, "ZEBRA") + 1, 5)));
        struct Next {
            int top, row, column;
        };
        const Next nexts[] = {
            {59, 3, PositionOf(line60, "ZEBRA", 2) + 1},
            {79, 13, PositionOf(line90, "ZEBRA") + 1},
            {59, 3, PositionOf(line60, "ZEBRA") + 1},
        };
        for (const auto& next : nexts) {
            SCOPED_TRACE("next match at row " + std::to_string(next.row) + " column " +
                         std::to_string(next.column));
            auto before = Snapshot(run.session.Screen());
            run.session.Press(Key::F3);
            // The prompt shows the last text in upper case.
            EXPECT_TRUE(Holds(WaitForBox(run.session, before, PromptBox("ZEBRA"))));
            run.session.Press(Key::Enter);
            EXPECT_TRUE(
                Holds(WaitForMatch(run.session, run.lines, next.top, 1, next.row, next.column, 5)));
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
