// The search prompt and the "Match not found!" box cell for cell, with what they save of the
// screen, and the keys that end or keep the prompt.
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
using testing_support::kEscape;
using testing_support::Keys;
using testing_support::kWindowColor;
using testing_support::SearchMemory;
using testing_support::State;
using testing_support::Typed;
using testing_support::WithNotFoundBox;
using testing_support::WithPrompt;

class SearchPrompt : public testing_support::SearchFixture {};

TEST_F(SearchPrompt, PromptBoxCellForCell) {
    Open(Document(30, {{4, "a needle here"}}));
    const Grid before = Screen();
    console.AddKeys({"n", "e", "e"});
    EXPECT_THROW(viewer::RunSearch(), console::ScriptExhausted);  // the prompt is still up
    EXPECT_EQ(Differences(Screen(), WithPrompt(before, "nee" + std::string(34, ' '))),
              std::vector<std::string>());
    EXPECT_EQ(console.CursorRow(), 6);
    EXPECT_EQ(console.CursorColumn(), 35);
    ExpectSaved(before, 4, 480, 561);
}

TEST_F(SearchPrompt, PromptShowsTheLastTextInUpperCase) {
    Open(Document(30, {{4, "a needle here"}}));
    Press(Typed("needle"));
    ExpectMatch(4, 3);
    EXPECT_EQ(console::ToStd(SearchMemory().SearchText), "NEEDLE");
    EXPECT_TRUE(SearchMemory().SearchField.empty());
    EXPECT_TRUE(SearchMemory().SearchSave.empty());
    const Grid after = Screen();
    console.AddKey(ExtendedKey(console::scan::kEnd));
    EXPECT_THROW(viewer::RunSearch(), console::ScriptExhausted);
    EXPECT_EQ(Differences(Screen(), WithPrompt(after, "NEEDLE" + std::string(31, ' '))),
              std::vector<std::string>());
    EXPECT_EQ(console.CursorColumn(), 38);  // End: the cell after the text
}

TEST_F(SearchPrompt, NotFoundBoxCellForCell) {
    Open(Document(30, {}));
    const Grid before = Screen();
    console.AddKeys(Typed("zebra"));
    EXPECT_THROW(viewer::RunSearch(), console::ScriptExhausted);  // the message waits for a key
    EXPECT_EQ(Differences(Screen(), WithNotFoundBox(before)), std::vector<std::string>());
    ExpectSaved(before, 4, 320, 401);
}

// Escape, or Enter on a field of blanks, removes the prompt and leaves everything else as it
// was, the memory of the last search included.
TEST_F(SearchPrompt, EscapeOrAnEmptyFieldChangesNothing) {
    Open(Document(30, {{3, "FOO"}, {10, "FOO"}}));
    Press(Typed("foo"));
    ExpectMatch(3, 1);
    const Grid before = Screen();
    const auto window = Window();
    const struct {
        const char* Name;
        Keys Pressed;
    } cases[] = {
        {"Escape at once", {kEscape}},
        {"Escape after typing", {"b", "a", "r", kEscape}},
        {"Enter on a cleared field", {ExtendedKey(console::scan::kAltC), kEnter}},
        {"Enter on blanks", {ExtendedKey(console::scan::kAltC), " ", " ", kEnter}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        console.AddKeys(c.Pressed);
        viewer::RunSearch();
        EXPECT_EQ(console.KeysLeft(), 0u);
        EXPECT_EQ(Differences(Screen(), before), std::vector<std::string>());
        EXPECT_EQ(Window(), window);
        EXPECT_EQ(State().NextLine, 23);
        EXPECT_EQ(State().Color, kWindowColor);
        EXPECT_EQ(console::ToStd(SearchMemory().SearchText), "FOO");
        EXPECT_EQ(SearchMemory().SearchWindowMark, 23);
        ExpectMatch(3, 1);
    }
    Press({kEnter});  // the memory is intact: Enter goes on to the next occurrence
    ExpectMatch(10, 1);
}

// Keys that end an edit without Enter or Escape start the editor again on the same field.
TEST_F(SearchPrompt, OtherExitKeysKeepThePromptOpen) {
    const std::string q37 = std::string(36, 'q') + "z";
    const struct {
        const char* Name;
        Keys Pressed;
        std::string Text;
        int Line;
    } cases[] = {
        {"Up, then a new edit of the text",
         {"f", "o", "o", ExtendedKey(console::scan::kUp), kEnter},
         "FOO",
         3},
        {"Control-A goes on at the cursor", {"f", "o", "\x01", "o", kEnter}, "FOO", 3},
        {"Tab starts over on the first cell", {"f", "o", "\t", "x", kEnter}, "XO", 6},
        {"a character typed into the last cell",
         [&] {
             Keys keys;
             for (char c : q37) keys.emplace_back(1, c);
             keys.push_back(kEnter);
             return keys;
         }(),
         std::string(36, 'Q') + "Z", 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ForgetSearches();
        Open(Document(30, {{3, "FOO"}, {6, "XO"}, {7, q37}}));
        Press(c.Pressed);
        EXPECT_EQ(console::ToStd(SearchMemory().SearchText), c.Text);
        ExpectMatch(c.Line, 1);
    }
}

}  // namespace
