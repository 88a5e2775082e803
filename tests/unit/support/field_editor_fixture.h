// The field editor tests' fixture: one call of the editor with its nine arguments, the keys
// scripted for it, and the screen of the text screen tests, where every cell differs from its
// neighbours, so that comparing the whole screen shows any cell written outside the field.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "console/console.h"
#include "support/field_editor.h"
#include "support/text_screen.h"
#include "tests/unit/support/screen_fixture.h"

namespace field_test {

using console::CursorShape;
using console::ExtendedKey;
using console::ScriptExhausted;
using Keys = std::vector<std::string>;

inline const std::string kLeft = ExtendedKey(console::scan::kLeft);
inline const std::string kRight = ExtendedKey(console::scan::kRight);
inline const std::string kHome = ExtendedKey(console::scan::kHome);
inline const std::string kEnd = ExtendedKey(console::scan::kEnd);
inline const std::string kDelete = ExtendedKey(console::scan::kDelete);
inline const std::string kInsert = ExtendedKey(console::scan::kInsert);
inline const std::string kAltC = ExtendedKey(console::scan::kAltC);
inline const std::string kAltR = ExtendedKey(console::scan::kAltR);
inline const std::string kEnter = "\r";

constexpr std::int16_t kAfter = 0x1E;    // yellow on blue
constexpr std::int16_t kEditing = 0x4F;  // white on red
constexpr std::int16_t kRow = 3;
constexpr std::int16_t kColumn = 10;

// One call's arguments, the in-out ones with the values they start with.
struct Call {
    std::string Text;
    std::int16_t Mode = 0;
    std::int16_t Numeric = 0;
    std::int16_t Upper = 0;
    std::int16_t Row = kRow;
    std::int16_t Column = kColumn;
    std::int16_t After = kAfter;
    std::int16_t Editing = kEditing;
    std::int16_t Length = -99;
};

struct Outcome {
    std::string Text;
    std::int16_t Length;
    std::int16_t Exit;
};

class FieldEditorTest : public screen_test::TextScreenTest {
 protected:
    // The screen fixture's SetUp and TearDown reset the program's state, the editor's too.

    // A clean start: the screen, the display detection, the editor and the cursor shape.
    void Restart(CursorShape shape = {6, 7}) {
        Reset();
        support::ResetFieldEditor();
        console_.Screen().SetShape(shape);
    }

    Outcome Edit(const Call& call, const Keys& keys) {
        console_.AddKeys(keys);
        console::String text = console::ToString(call.Text);
        std::int16_t length = call.Length;
        std::int16_t mode = call.Mode;
        support::EditField(text, length, mode, call.Numeric, call.Upper, call.After, call.Editing,
                           call.Row, call.Column);
        EXPECT_EQ(console_.KeysLeft(), 0u) << "keys left unread";
        return {console::ToStd(text), length, mode};
    }

    // Runs the keys and stops the edit while it waits for the next one, to look at the field
    // as the user sees it.
    void EditUntilWaiting(const Call& call, const Keys& keys) {
        console_.AddKeys(keys);
        console::String text = console::ToString(call.Text);
        std::int16_t length = call.Length;
        std::int16_t mode = call.Mode;
        EXPECT_THROW(support::EditField(text, length, mode, call.Numeric, call.Upper, call.After,
                                        call.Editing, call.Row, call.Column),
                     ScriptExhausted);
    }
};

}  // namespace field_test
