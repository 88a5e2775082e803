// The one-line field editor: the user edits a string in a field of the text screen that has
// as many cells as the string has characters. The screen is the edit buffer: every change is
// made in the field's cells through the cell operations, and the string only receives the
// field's characters when a key ends the edit.
//
// The editor keeps its last field for the rest of the run, so that a later call can go on
// with the same field where the user left it (the search prompt calls it in a loop).
#pragma once

#include <cstdint>

#include "console/string_space.h"

namespace support {

// Edits `text` in the field at row, column (both from 1; only their low bytes count).
//
// modeAndExitCode, in: low byte 1 goes on with the last field at the cursor where its edit
// ended, low byte 2 goes on with it with the cursor at `column` (kept inside the field), any
// other value starts a new edit of `text`. Out: the key that ended the edit: 1 to 31 a control
// character (8 Backspace only on the first cell), 32 to 255 a character typed into the last
// cell, -75 Left on the first cell, -77 Right on the last cell, minus the scan code of any
// other extended key the editor does not handle (0 for Control-Break).
//
// textLength receives the number of cells up to the last one that is not a blank. The bytes of
// `text` become the field's characters; its length never changes. With numericOnly's low byte
// 1 only 0 to 9, +, -, ., E and e can be typed; with upperCase's low byte 1 a to z are shown and
// typed as A to Z. The field's cells take colorEditing while they are edited and colorAfter at
// the end. An empty text at a new edit returns at once and writes none of the out arguments.
void EditField(console::String& text, std::int16_t& textLength, std::int16_t& modeAndExitCode,
               std::int16_t numericOnly, std::int16_t upperCase, std::int16_t colorAfter,
               std::int16_t colorEditing, std::int16_t row, std::int16_t column);

// Forgets the last field, as at the start of the run, so that each test starts clean.
void ResetFieldEditor();

}  // namespace support
