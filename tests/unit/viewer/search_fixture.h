// The search tests' fixture: the viewer as its opening leaves it over a patterned screen, the
// key loop's repaint, scripted prompts, and the prompt and message boxes drawn here by hand,
// cell by cell, to compare the screen with.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "console/headless/headless_console.h"
#include "console/string_space.h"
#include "console/text_screen.h"
#include "reference_document.h"
#include "support/field_editor.h"
#include "support/file_handle.h"
#include "support/string_helpers.h"
#include "support/text_screen.h"
#include "viewer/file_window.h"
#include "viewer/search.h"
#include "window_fixture.h"

namespace testing_support {

using console::ExtendedKey;
using viewer::SearchMemory;
using viewer::State;

using Keys = std::vector<std::string>;
using Grid = std::array<console::Cell, console::kScreenCells>;

inline constexpr std::uint8_t kWindowColor = 31;
inline constexpr std::uint8_t kBoxColor = 112;
inline constexpr std::uint8_t kShadow = 8;
inline const std::string kEnter = "\r";
inline const std::string kEscape = "\x1b";

// Alt+C clears the field, then the text is typed and Enter pressed.
inline Keys Typed(const std::string& text) {
    Keys keys{ExtendedKey(console::scan::kAltC)};
    for (char c : text) keys.emplace_back(1, c);
    keys.push_back(kEnter);
    return keys;
}

// Lines "line 1" ... "line count", with some lines replaced; each ended by CR LF, the last one
// too unless lastEnded is false.
inline std::string Document(int count, const std::vector<std::pair<int, std::string>>& replaced,
                            bool lastEnded = true) {
    std::string bytes;
    for (int k = 1; k <= count; ++k) {
        std::string text = "line " + std::to_string(k);
        for (const auto& [line, replacement] : replaced) {
            if (line == k) text = replacement;
        }
        bytes += text;
        if (k < count || lastEnded) bytes += "\r\n";
    }
    return bytes;
}

inline void Put(Grid& grid, int row, int column, const std::string& text, std::uint8_t attribute) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        grid[console::TextScreen::IndexOf(row, column + static_cast<int>(i))] =
            console::MakeCell(static_cast<std::uint8_t>(text[i]), attribute);
    }
}

inline void Paint(Grid& grid, int row, int first, int last, std::uint8_t attribute) {
    for (int column = first; column <= last; ++column) {
        console::Cell& cell = grid[console::TextScreen::IndexOf(row, column)];
        cell = console::MakeCell(console::CellCharacter(cell), attribute);
    }
}

// The prompt over a screen, drawn by hand: a double frame on rows 4 to 8, columns 10 to 70,
// the field's single frame on rows 5 to 7, columns 31 to 69, and the shadow.
inline Grid WithPrompt(Grid grid, const std::string& field) {
    const std::string dbl(59, '\xCD'), sgl(37, '\xC4'), inner(20, ' ');
    Put(grid, 4, 10, "\xC9" + dbl + "\xBB", kBoxColor);
    Put(grid, 5, 10, "\xBA" + inner + "\xDA" + sgl + "\xBF\xBA", kBoxColor);
    Put(grid, 6, 10, "\xBA Enter Search Text: \xB3" + field + "\xB3\xBA", kBoxColor);
    Put(grid, 7, 10, "\xBA" + inner + "\xC0" + sgl + "\xD9\xBA", kBoxColor);
    Put(grid, 8, 10, "\xC8" + dbl + "\xBC", kBoxColor);
    for (int row = 5; row <= 8; ++row) Paint(grid, row, 71, 72, kShadow);
    Paint(grid, 9, 12, 72, kShadow);
    return grid;
}

inline Grid WithNotFoundBox(Grid grid) {
    const std::string dbl(18, '\xCD');
    Put(grid, 4, 30, "\xC9" + dbl + "\xBB", kBoxColor);
    Put(grid, 5, 30, "\xBA Match not found! \xBA", kBoxColor);
    Put(grid, 6, 30, "\xC8" + dbl + "\xBC", kBoxColor);
    for (int row = 5; row <= 6; ++row) Paint(grid, row, 50, 51, kShadow);
    Paint(grid, 7, 32, 51, kShadow);
    return grid;
}

// The cells that differ, by row and column, so that a failure shows where.
inline std::vector<std::string> Differences(const Grid& actual, const Grid& expected) {
    std::vector<std::string> out;
    for (int i = 0; i < console::kScreenCells; ++i) {
        if (actual[i] == expected[i]) continue;
        out.push_back("row " + std::to_string(i / 80 + 1) + " col " + std::to_string(i % 80 + 1) +
                      ": " + std::to_string(actual[i]) + " instead of " +
                      std::to_string(expected[i]));
    }
    return out;
}

class SearchFixture : public WindowFixture {
 protected:
    // WindowFixture's SetUp and TearDown reset the program's state, the searches' memory too.

    // The viewer as its opening leaves it, over a screen whose every cell differs from its
    // neighbours in character and colour, so that a misplaced restore shows.
    void Open(const std::string& bytes, std::int16_t filter = 0) {
        document = bytes;
        OpenDocument(bytes, 22, filter);
        viewer::LoadFirstWindow();
        viewer::ViewerState& s = State();
        s.OriginRow = 1;
        s.OriginColumn = 1;
        s.Color = kWindowColor;
        s.SavedColor = kWindowColor;
        for (int i = 0; i < console::kScreenCells; ++i) {
            console.Screen().Write(i, console::MakeCell(static_cast<std::uint8_t>('!' + i % 90),
                                                        static_cast<std::uint8_t>(i % 127)));
        }
        KeyLoopRepaint();
    }

    // The program's start for the search: no text, no field.
    static void ForgetSearches() {
        viewer::ResetSearchMemory();
        support::ResetFieldEditor();
    }

    // What the key loop does after every carried-out key: repaint in Color, then back to
    // SavedColor.
    void KeyLoopRepaint() {
        viewer::ViewerState& s = State();
        console.Locate(s.OriginRow + 1, s.OriginColumn + 1);
        support::ScreenPrintLines(s.WindowLines, 1, s.Height, s.LeftColumn, s.Width, s.Color);
        s.Color = s.SavedColor;
    }

    // F3 and the keys; then the key loop's repaint.
    void Press(const Keys& keys) {
        console.AddKeys(keys);
        viewer::RunSearch();
        EXPECT_EQ(console.KeysLeft(), 0u);
        KeyLoopRepaint();
    }

    Grid Screen() const { return console.Screen().Cells(); }

    // The window on lines top to top + 21 and the screen rows showing them from LeftColumn
    // on, all in the window colour but for highlightLength cells of screen row highlightRow
    // from column highlightFirst on.
    void ExpectWindow(int top, int highlightRow = 0, int highlightFirst = 0,
                      int highlightLength = 0) {
        const viewer::ViewerState& s = State();
        EXPECT_EQ(s.NextLine, top + 22);
        auto reference = ReferenceLines(document, static_cast<std::size_t>(top + 21));
        for (int r = 1; r <= 22; ++r) {
            SCOPED_TRACE("window row " + std::to_string(r));
            const std::string line = ReferenceExpand(reference[top + r - 2].Text);
            EXPECT_EQ(Window()[r - 1], line);
            std::string shown = line.size() >= static_cast<std::size_t>(s.LeftColumn)
                                    ? line.substr(static_cast<std::size_t>(s.LeftColumn - 1))
                                    : "";
            shown.resize(78, ' ');
            EXPECT_EQ(console.Text(r + 1, 2, 78), shown);
            for (int column = 2; column <= 79; ++column) {
                const bool lit = r + 1 == highlightRow && column >= highlightFirst &&
                                 column < highlightFirst + highlightLength;
                ASSERT_EQ(console.AttributeAt(r + 1, column), lit ? kBoxColor : kWindowColor)
                    << "column " << column;
            }
        }
    }

    // A search that ends with the message: the one key after the prompt's keys is taken by
    // the message box, the screen is as before and the highlight colour is not left behind.
    void ExpectNotFound(Keys keys) {
        const Grid before = Screen();
        keys.push_back("x");
        console.AddKeys(keys);
        viewer::RunSearch();
        EXPECT_EQ(console.KeysLeft(), 0u);
        EXPECT_EQ(State().Color, kWindowColor);
        EXPECT_EQ(Differences(Screen(), before), std::vector<std::string>());
        KeyLoopRepaint();
    }

    void ExpectMatch(int line, int column) {
        EXPECT_EQ(SearchMemory().SearchLine, line);
        EXPECT_EQ(SearchMemory().MatchColumn, column);
        EXPECT_EQ(SearchMemory().SearchFound, -1);
    }

    // The viewer's Down key: the window moves down one line.
    void ScrollDownOneLine() {
        viewer::ViewerState& s = State();
        support::ArrayScrollUp(s.WindowLines, 1, s.Height - 1);
        s.IndexedLines = support::MaxInt(s.IndexedLines, s.NextLine);
        support::FileSeek(s.FileHandle,
                          s.LineOffsetTable[static_cast<std::size_t>(s.NextLine)] - 1);
        s.FillSlot = s.Height;
        viewer::ReadWindowLine();
        viewer::RecordNextLineStart(s.NextLine);
        viewer::PrepareAndMeasure(s.WindowLines[static_cast<std::size_t>(s.Height)]);
        ++s.NextLine;
        KeyLoopRepaint();
    }

    // The window on lines top to top + 21, as a page fill shows them.
    void ShowPageFrom(std::int16_t top) {
        ASSERT_TRUE(IndexAll());
        viewer::ViewerState& s = State();
        s.NextLine = top;
        support::FileSeek(s.FileHandle, s.LineOffsetTable[static_cast<std::size_t>(top)] - 1);
        viewer::FillPage();
        ASSERT_EQ(s.NextLine, top + 22);
        KeyLoopRepaint();
    }

    // Elements 1 on of SearchSave against rows top on of a screen, element 0 and those past
    // the cells 0.
    void ExpectSaved(const Grid& screen, int top, std::size_t cells, std::size_t elements) {
        const auto& save = SearchMemory().SearchSave;
        ASSERT_EQ(save.size(), elements);
        for (std::size_t i = 0; i < elements; ++i) {
            int expected = 0;
            if (i >= 1 && i <= cells) {
                const console::Cell cell =
                    screen[console::TextScreen::IndexOf(top, 1) + static_cast<int>(i) - 1];
                expected = console::CellCharacter(cell) + 256 * console::CellAttribute(cell);
            }
            ASSERT_EQ(save[i], static_cast<std::int16_t>(expected)) << "element " << i;
        }
    }

    console::HeadlessConsole console;
    std::string document;
};

}  // namespace testing_support
