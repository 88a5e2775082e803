// The field editor against the headless console: the keys that end an edit and what they
// leave in the string and on the screen, insert and overwrite with their cursor shapes, the
// colours, and fields at and past the screen's edge. Every result is checked against the
// string, the cells and the cursor written out here, and the whole screen is compared.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/unit/support/field_editor_fixture.h"

namespace {

using namespace field_test;

// --- keys that end the edit ------------------------------------------------------------------

TEST_F(FieldEditorTest, KeysEndTheEditWithTheirCodeAndLeaveTheFieldInTheString) {
    // One row is one complete edit: the text it starts with, the keys, then the exit code, string,
    // length and cursor it must leave. The last key given must be the one that ends the edit,
    // since Edit reports keys left unread and a script that runs out throws.
    struct Case {
        const char* Name;
        std::string Text;
        Keys Pressed;
        // A plain key gives its character code and an extended key its scan code negated, so scan
        // code 72 gives -72. A character typed into the last cell also ends the edit, with the
        // code it has after any upper-casing: typing a gives 65.
        std::int16_t Exit;
        std::string Result;
        // Counts up to the last character that is not blank, not the width of the field: "ab   "
        // gives 2 and five blanks give 0.
        std::int16_t Length;
        int CursorColumn;  // on screen; the field starts at column 10
        // The two switches come last with a default of 0, so that most rows can leave them out. A
        // numeric row has to write the 0 for Upper first.
        std::int16_t Upper = 0;
        std::int16_t Numeric = 0;
    };
    // The cursor column is 10 plus the cells moved. In "inserting drops the last cell", Right goes
    // to column 11, x makes "axbcd", y makes "axybc", and the cursor ends on column 13; d and e
    // are pushed off the end because the string never grows.
    const std::vector<Case> cases = {
        {"Enter", "abcde", {kEnter}, 13, "abcde", 5, 10},
        {"Escape", "abcde", {"\x1b"}, 27, "abcde", 5, 10},
        {"Tab", "abcde", {"\t"}, 9, "abcde", 5, 10},
        {"Control-A", "abcde", {"\x01"}, 1, "abcde", 5, 10},
        {"Control-Z", "abcde", {"\x1a"}, 26, "abcde", 5, 10},
        {"Backspace on the first cell", "abcde", {"\b"}, 8, "abcde", 5, 10},
        {"Left on the first cell", "abcde", {kLeft}, -75, "abcde", 5, 10},
        {"Right on the last cell",
         "abcde",
         {kRight, kRight, kRight, kRight, kRight},
         -77,
         "abcde",
         5,
         14},
        {"Left after Right", "abcde", {kRight, kRight, kLeft, "x", kEnter}, 13, "axcde", 5, 12},
        {"Up", "abcde", {ExtendedKey(72)}, -72, "abcde", 5, 10},
        {"Down", "abcde", {ExtendedKey(80)}, -80, "abcde", 5, 10},
        {"Page Up", "abcde", {ExtendedKey(73)}, -73, "abcde", 5, 10},
        {"F3", "abcde", {ExtendedKey(61)}, -61, "abcde", 5, 10},
        {"F10", "abcde", {ExtendedKey(68)}, -68, "abcde", 5, 10},
        {"Alt+X", "abcde", {ExtendedKey(45)}, -45, "abcde", 5, 10},
        {"Control-Break", "abcde", {ExtendedKey(0)}, 0, "abcde", 5, 10},
        {"typing into the last cell", "abcde", {kEnd, "x"}, 'x', "abcdx", 5, 14},
        {"typing the field full", "abc", {"x", "y", "z"}, 'z', "xyz", 3, 12},
        {"upper case into the last cell", "abc", {kEnd, "a"}, 65, "ABA", 3, 12, 1},
        {"upper case turns only a to z", "ab", {"`", "{"}, '{', "`{", 2, 11, 1},
        {"byte 127 is typed", "ab", {kRight, "\x7f"}, 127, "a\x7f", 2, 11},
        {"byte 255 is typed", "ab", {kRight, "\xff"}, 255, "a\xff", 2, 11},
        {"five blanks: End stays on the first cell", "     ", {kEnd, kEnter}, 13, "     ", 0, 10},
        {"ab and blanks: End goes after b", "ab   ", {kEnd, kEnter}, 13, "ab   ", 2, 12},
        {"End then typing", "ab   ", {kEnd, "c", kEnter}, 13, "abc  ", 3, 13},
        {"numeric only",
         "            ",
         {"a", "0", "9", "+", "-", ".", "E", "e", "/", ":", "q", " ", kEnter},
         13,
         "09+-.Ee     ",
         7,
         17,
         0,
         1},
        {"Delete on the last cell blanks it", "abcde", {kEnd, kDelete, kEnter}, 13, "abcd ", 4, 14},
        {"Delete pulls the rest left", "abcde", {kRight, kDelete, kEnter}, 13, "acde ", 4, 11},
        {"Backspace on the second cell", "abcde", {kRight, "\b", kEnter}, 13, "bcde ", 4, 10},
        {"Backspace on the last cell", "abcde", {kEnd, "\b", kEnter}, 13, "abce ", 4, 13},
        {"Home", "abcde", {kRight, kRight, kHome, "x", kEnter}, 13, "xbcde", 5, 11},
        {"Alt+C clears and goes home", "abcde", {kRight, kAltC, "x", kEnter}, 13, "x    ", 1, 11},
        {"Alt+R restores, cursor stays",
         "abcde",
         {kAltC, kRight, kRight, kAltR, "x", kEnter},
         13,
         "abxde",
         5,
         13},
        {"Alt+R restores in upper case", "abcde", {"x", "y", kAltR, kEnter}, 13, "ABCDE", 5, 12, 1},
        {"Insert, then typing pushes right", "abcde", {kInsert, "x", kEnter}, 13, "xabcd", 5, 11},
        {"Insert twice is overwrite", "abcde", {kInsert, kInsert, "x", kEnter}, 13, "xbcde", 5, 11},
        {"inserting into the last cell", "abcde", {kInsert, kEnd, "x"}, 'x', "abcdx", 5, 14},
        {"inserting drops the last cell",
         "abcde",
         {kInsert, kRight, "x", "y", kEnter},
         13,
         "axybc",
         5,
         13},
    };
    // Rows share one console, so each starts with Restart; otherwise the field, cursor shape or
    // editor state of the row before could decide its result.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Restart();
        // Fields not named keep Call's defaults. Length therefore starts at -99, which no row
        // expects, so a length the editor failed to store would show up.
        Call call{.Text = c.Text, .Numeric = c.Numeric, .Upper = c.Upper};
        const Outcome outcome = Edit(call, c.Pressed);
        EXPECT_EQ(outcome.Exit, c.Exit);
        EXPECT_EQ(outcome.Text, c.Result);
        EXPECT_EQ(outcome.Length, c.Length);
        // Only the field's own cells change in the expected picture. The rest keeps the starting
        // background, so the comparison also catches a write next to the field.
        Expect(kRow, kColumn, c.Result, kAfter);
        ExpectScreen();
        ExpectCursor(kRow, c.CursorColumn);
    }
}

// The editor is called directly because Edit expects every key to be read, while here the Enter
// must stay in the queue.
TEST_F(FieldEditorTest, AnEmptyTextReturnsAtOnceAndChangesNothing) {
    // This shape is none of the editing shapes that the next test lists, and the cursor is hidden,
    // so setting either one even briefly without giving it back would be seen.
    Restart({0, 7});
    console_.ShowCursor(false);
    console_.AddKey(kEnter);
    console::String text;
    // 42 and 5 are arbitrary values that an edit of an empty text would not produce, so finding
    // them again shows that neither argument was written.
    std::int16_t length = 42;
    std::int16_t mode = 5;
    support::EditField(text, length, mode, 0, 0, kAfter, kEditing, kRow, kColumn);
    EXPECT_EQ(length, 42);
    EXPECT_EQ(mode, 5);
    EXPECT_TRUE(text.empty());
    EXPECT_EQ(console_.KeysLeft(), 1u);
    EXPECT_EQ(console_.Screen().Shape(), (CursorShape{0, 7}));
    EXPECT_FALSE(console_.Screen().CursorVisible());
    ExpectScreen();
}

// --- insert, overwrite and the cursor ---------------------------------------------------------

TEST_F(FieldEditorTest, TheShapeFoundDecidesInsertAndTheEditingShapeFollowsTheAdapter) {
    struct Case {
        int Adapter;
        CursorShape Found;
        bool Insert;
        CursorShape Overwriting;
        CursorShape Inserting;
    };
    // In these rows a found cursor of five or more lines starts the edit in insert and a shorter
    // one in overwrite: 3 to 7 is five lines and inserts, 4 to 7 is four and overwrites. The
    // editing shapes depend on the adapter alone, not on the shape found.
    const std::vector<Case> cases = {
        {7, {6, 7}, false, {6, 7}, {3, 7}},      {7, {0, 7}, true, {6, 7}, {3, 7}},
        {7, {3, 7}, true, {6, 7}, {3, 7}},       {7, {4, 7}, false, {6, 7}, {3, 7}},
        {3, {12, 13}, false, {6, 7}, {3, 7}},    {1, {6, 7}, false, {12, 13}, {6, 13}},
        {1, {0, 7}, true, {12, 13}, {6, 13}},    {2, {6, 13}, true, {12, 13}, {6, 13}},
        {2, {12, 13}, false, {12, 13}, {6, 13}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("adapter " + std::to_string(c.Adapter) + ", lines " +
                     std::to_string(c.Found.StartLine) + " to " + std::to_string(c.Found.EndLine));
        // Set ahead of the three edits below. Restart forgets the detected display but not this
        // code, so each edit detects the adapter of its row.
        console_.SetAdapterCode(c.Adapter);
        const CursorShape editing = c.Insert ? c.Inserting : c.Overwriting;
        // The shape due after a single press of Insert, which switches to the mode the edit did
        // not start in.
        const CursorShape flipped = c.Insert ? c.Overwriting : c.Inserting;

        // Typing x on the first cell inserts or overwrites; the cursor shows on the second.
        Restart(c.Found);
        // Hidden beforehand, so that finding it visible during the edit proves the editor turned
        // it on.
        console_.ShowCursor(false);
        EditUntilWaiting({.Text = "abc"}, {"x"});
        // Inserting pushes b and c right and drops c, giving "xab"; overwriting replaces only the
        // a, giving "xbc".
        EXPECT_EQ(console_.Text(kRow, kColumn, 3), c.Insert ? "xab" : "xbc");
        EXPECT_EQ(console_.Screen().Shape(), editing);
        EXPECT_TRUE(console_.Screen().CursorVisible());
        ExpectCursor(kRow, kColumn + 1);

        Restart(c.Found);
        EditUntilWaiting({.Text = "abc"}, {kInsert});
        EXPECT_EQ(console_.Screen().Shape(), flipped);

        // At the end the shape and the visibility found are given back.
        Restart(c.Found);
        console_.ShowCursor(false);
        // Pressing Insert leaves the other editing shape in force when Enter comes, so the shape
        // found must have been remembered from the start and not worked out from the current mode.
        Edit({.Text = "abc"}, {kInsert, "x", kEnter});
        EXPECT_EQ(console_.Screen().Shape(), c.Found);
        EXPECT_FALSE(console_.Screen().CursorVisible());
    }
}

TEST_F(FieldEditorTest, TheFieldTakesTheEditingColourWhileEditedAndTheOtherAfter) {
    Restart();
    // Right only moves the cursor, so the capitals must come from the editor converting the text
    // it was given, not just typed characters. Stopping at the key wait shows the field before the
    // closing colour is applied.
    EditUntilWaiting({.Text = "aBc", .Upper = 1}, {kRight});
    Expect(kRow, kColumn, "ABC", kEditing);
    ExpectScreen();

    Restart();
    Edit({.Text = "aBc", .Upper = 1}, {kRight, kEnter});
    Expect(kRow, kColumn, "ABC", kAfter);
    ExpectScreen();
}

// Delete and Backspace pull the cells after the cursor left, colours and all, up to the
// field's last cell, which keeps its own colour: the cell after the field, here of another
// colour, is never pulled in.
TEST_F(FieldEditorTest, DeletingLeavesTheLastCellInTheFieldsColour) {
    const struct {
        const char* Name;
        Keys Pressed;
        std::string Shown;
    } cases[] = {
        {"Delete on the first cell", {kDelete}, "bcde "},
        {"Delete in the middle", {kRight, kRight, kDelete}, "abde "},
        {"Delete on the last cell", {kEnd, kDelete}, "abcd "},
        {"Delete until the field is blank", {kDelete, kDelete, kDelete, kDelete, kDelete}, "     "},
        {"Backspace on the second cell", {kRight, "\b"}, "bcde "},
        {"Backspace on the last cell", {kEnd, "\b"}, "abce "},
    };
    // The field covers columns 10 to 14, so this is column 15, cell (3 - 1) * 80 + 14 = 174.
    const int after = screen_test::IndexOf(kRow, kColumn + 5);
    const console::Cell neighbour = console::MakeCell('#', 0x07);  // grey on black
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Restart();
        // This must follow Restart, which rewrites the whole screen and the expected picture. Both
        // get the neighbour, or the comparison would fail on this cell even with a correct edit.
        console_.Screen().Write(after, neighbour);
        ExpectCell(after, neighbour);
        EditUntilWaiting({.Text = "abcde"}, c.Pressed);
        Expect(kRow, kColumn, c.Shown, kEditing);
        ExpectScreen();
    }
}

// --- the screen's edges -----------------------------------------------------------------------

TEST_F(FieldEditorTest, AFieldAtOrPastTheScreensEdgeIsNeverWrittenOutsideTheBuffer) {
    struct Case {
        const char* Name;
        std::int16_t Row, Column;
        std::string Text;
        Keys Pressed;
        std::int16_t Exit;
        // What shows on screen, from the field's first visible cell on.
        int ShownRow, ShownColumn;
        // Holds just the part of the result that lands on the screen, and is empty when the whole
        // field lies outside it.
        std::string Shown;
    };
    // Cells count on across row ends. Row 1 with column 256 is cell 255, which is 3 * 80 + 15, so
    // it shows at row 4, column 16. From row 25, column 78 only three cells remain, so "vwxyz"
    // shows as "vwx" although the string takes all five characters.
    const std::vector<Case> cases = {
        {"reaching past the last cell",
         25,
         78,
         "abcde",
         {"v", "w", "x", "y", "z"},
         'z',
         25,
         78,
         "vwx"},
        {"inserting at the last cell", 25, 80, "abc", {kInsert, "q", "r", "s"}, 's', 25, 80, "q"},
        {"deleting at the last cell",
         25,
         79,
         "abcd",
         {kDelete, kDelete, kAltR, kEnter},
         13,
         25,
         79,
         "ab"},
        {"running on into the next row",
         24,
         79,
         "abcd",
         {"1", "2", "3", kEnter},
         13,
         24,
         79,
         "123d"},
        {"row 0, a byte's worth below the screen",
         0,
         1,
         "abc",
         {"x", kInsert, "y", kEnter},
         13,
         1,
         1,
         ""},
        {"row 26", 26, 1, "abc", {"x", kAltC, kAltR, kEnter}, 13, 1, 1, ""},
        {"column 0 is column 256 of the row", 1, 0, "abc", {"x", kEnter}, 13, 4, 16, "xbc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Restart();
        const Outcome outcome = Edit({.Text = c.Text, .Row = c.Row, .Column = c.Column}, c.Pressed);
        EXPECT_EQ(outcome.Exit, c.Exit);
        // Checked first and fatally, because the editor must keep the string's length even for
        // cells it cannot show, and the substring below relies on it.
        ASSERT_EQ(outcome.Text.size(), c.Text.size());
        EXPECT_EQ(outcome.Text.substr(0, c.Shown.size()), c.Shown);
        // With an empty Shown this changes nothing, and the comparison then demands that the
        // starting screen is untouched.
        Expect(c.ShownRow, c.ShownColumn, c.Shown, kAfter);
        ExpectScreen();
    }
}

TEST_F(FieldEditorTest, AFieldAsLongAsAStringCanBeStaysInTheBuffer) {
    Restart();
    // 32767 is the longest string the console allows and the largest 16-bit signed value, so
    // positions near the field's end leave no room for a sum to grow.
    const std::string text(32767, 'a');
    // The keys reach each operation that moves or rewrites cells: insert, delete, End, Backspace,
    // clear and restore. Alt+R brings back all the a's, and the last Delete then only puts a blank
    // at the far end of the string.
    const Outcome outcome =
        Edit({.Text = text, .Row = 20, .Column = 1},
             {kInsert, "b", kDelete, kEnd, "\b", kAltC, kAltR, kRight, kDelete, kEnter});
    EXPECT_EQ(outcome.Exit, 13);
    ASSERT_EQ(outcome.Text.size(), text.size());
    // From row 20, column 1 to the end of row 25 there are 6 * 80 = 480 cells. Only these are
    // compared, which leaves out the blank at the string's end.
    EXPECT_EQ(outcome.Text.substr(0, 480), std::string(480, 'a'));
    Expect(20, 1, std::string(480, 'a'), kAfter);
    ExpectScreen();
}

}  // namespace
