// The field editor's continue modes: which calls go on with the last field and where, what
// a continue keeps from the new edit that made the field, a caller that loops on the exit code
// as the search prompt does, and continues that have no field or a shorter text to work on.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/unit/support/field_editor_fixture.h"

namespace {

using namespace field_test;

// --- continuing an edit -----------------------------------------------------------------------

// The first call leaves the cursor on the third cell of "abcde" and ends with Control-A; the
// second, with the mode given, types q. A new edit shows the second call's text afresh.
TEST_F(FieldEditorTest, TheLowByteOfTheModeChoosesANewEditOrAContinue) {
    struct Case {
        std::int16_t Mode;
        std::int16_t Column;
        std::string Shown;
    };
    const std::vector<Case> cases = {
        {1, kColumn, "abqde"},   {257, kColumn, "abqde"}, {-255, kColumn, "abqde"},
        {2, kColumn, "qbcde"},   {2, 11, "aqcde"},        {258, 11, "aqcde"},
        {0, kColumn, "qwxyz"},   {3, kColumn, "qwxyz"},   {13, kColumn, "qwxyz"},
        {256, kColumn, "qwxyz"}, {-75, kColumn, "qwxyz"}, {27, kColumn, "qwxyz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.Mode) + ", column " + std::to_string(c.Column));
        Restart();
        EXPECT_EQ(Edit({.Text = "abcde"}, {kRight, kRight, "\x01"}).Exit, 1);
        const Outcome outcome =
            Edit({.Text = "vwxyz", .Mode = c.Mode, .Column = c.Column}, {"q", kEnter});
        EXPECT_EQ(outcome.Exit, 13);
        EXPECT_EQ(outcome.Text, c.Shown);
        Expect(kRow, kColumn, c.Shown, kAfter);
        ExpectScreen();
    }
}

TEST_F(FieldEditorTest, ModeTwoKeepsTheCursorColumnInsideTheField) {
    struct Case {
        std::int16_t Column;
        int CursorColumn;
    };
    // The field covers columns 10 to 14. Column 0 is 255 once one is taken from its low byte.
    const std::vector<Case> cases = {{1, 10},  {9, 10},  {10, 10}, {12, 12},  {14, 14},
                                     {15, 14}, {80, 14}, {0, 14},  {266, 10}, {-1, 14}};
    for (const Case& c : cases) {
        SCOPED_TRACE("column " + std::to_string(c.Column));
        Restart();
        Edit({.Text = "abcde"}, {kRight, "\x02"});
        const Outcome outcome = Edit({.Text = "abcde", .Mode = 2, .Column = c.Column}, {kEnter});
        EXPECT_EQ(outcome.Exit, 13);
        ExpectCursor(kRow, c.CursorColumn);
        Expect(kRow, kColumn, "abcde", kAfter);
        ExpectScreen();
    }
}

TEST_F(FieldEditorTest, AContinueKeepsTheFieldItsCharactersAndItsUpperCase) {
    Restart();
    Outcome first = Edit({.Text = "abcde", .Upper = 1}, {kRight, kRight, "\x01"});
    EXPECT_EQ(first.Text, "ABCDE");

    // Row, column, the upper-case flag and the text of the continue are not used: the field
    // stays where it was and shows what it showed, in this call's editing colour.
    EditUntilWaiting(
        {.Text = "zzzzz", .Mode = 1, .Upper = 0, .Row = 7, .Column = 40, .Editing = 0x2A}, {"q"});
    Expect(kRow, kColumn, "ABQDE", 0x2A);
    ExpectScreen();
    ExpectCursor(kRow, kColumn + 3);

    // Alt+C blanks in the editing colour of the new edit that made the field.
    Restart();
    Edit({.Text = "abcde"}, {kRight, "\x01"});
    EditUntilWaiting({.Text = "abcde", .Mode = 1, .Editing = 0x2A}, {kAltC});
    Expect(kRow, kColumn, "     ", kEditing);
    ExpectScreen();
    ExpectCursor(kRow, kColumn);
}

// A caller that hands each exit code back as the next mode, as the search prompt does.
TEST_F(FieldEditorTest, ALoopThatPassesTheExitCodeBackGoesOnWhereTheUserLeftOff) {
    Restart();
    console::String text = console::ToString("abcdef");
    std::int16_t length = 0;
    std::int16_t mode = 0;
    auto step = [&](const Keys& keys, std::int16_t column) {
        console_.AddKeys(keys);
        support::EditField(text, length, mode, 0, 0, kAfter, kEditing, kRow, column);
    };
    step({kRight, kRight, "x", "\x01"}, kColumn);
    EXPECT_EQ(mode, 1);
    EXPECT_EQ(console::ToStd(text), "abxdef");
    step({"y", "\x02"}, kColumn);
    EXPECT_EQ(mode, 2);
    EXPECT_EQ(console::ToStd(text), "abxyef");
    step({"z", "\t"}, 11);
    EXPECT_EQ(mode, 9);
    EXPECT_EQ(console::ToStd(text), "azxyef");

    // After Tab a new edit shows the text as written back, the cursor on the first cell.
    console_.Screen().Write(screen_test::IndexOf(kRow, kColumn + 5), console::MakeCell('#', 1));
    step({"w", kEnter}, kColumn);
    EXPECT_EQ(mode, 13);
    EXPECT_EQ(console::ToStd(text), "wzxyef");
    EXPECT_EQ(length, 6);
    Expect(kRow, kColumn, "wzxyef", kAfter);
    ExpectScreen();
}

TEST_F(FieldEditorTest, AContinueWithNoFieldToContinueStartsANewEdit) {
    for (std::int16_t mode : {1, 2}) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        // Before any edit.
        Restart();
        Outcome fresh = Edit({.Text = "abc", .Mode = mode, .Row = 5, .Column = 20}, {"q", kEnter});
        EXPECT_EQ(fresh.Text, "qbc");
        Expect(5, 20, "qbc", kAfter);
        ExpectScreen();

        // After a new edit whose text was empty: the field is elsewhere and shorter than the
        // one before, and nothing is read or written past the text given.
        Restart();
        Edit({.Text = "abcdefgh"}, {kRight, kRight, kRight, kRight, "\x01"});
        Edit({.Text = "", .Row = 10, .Column = 40}, {});
        Outcome after =
            Edit({.Text = "xyz", .Mode = mode, .Row = 12, .Column = 20}, {"q", kAltR, kEnter});
        EXPECT_EQ(after.Text, "xyz");
        EXPECT_EQ(after.Length, 3);
        EXPECT_EQ(after.Exit, 13);
        Expect(kRow, kColumn, "abcdefgh", kAfter);
        Expect(12, 20, "xyz", kAfter);
        ExpectScreen();
        ExpectCursor(12, 21);
    }
}

TEST_F(FieldEditorTest, AContinueGivenAShorterTextTouchesOnlyItsBytes) {
    Restart();
    Edit({.Text = "abcde"}, {kRight, "\x01"});
    const Outcome outcome = Edit({.Text = "xy", .Mode = 1}, {kAltR, kEnter});
    EXPECT_EQ(outcome.Text, "xy");
    EXPECT_EQ(outcome.Length, 5);
    Expect(kRow, kColumn, "xycde", kAfter);
    ExpectScreen();
}

}  // namespace
