// The viewer's window on the screen: the key-help line on row 25, the frame with its title,
// search tag and scroll bars, the opening steps that set up the viewer state, and the closing
// that gives back the screen under the frame.
#pragma once

namespace viewer {

// The scroll bars' code page 437 glyphs that the key loop moves: the position diamond, and the
// shaded block of the bar it leaves behind.
constexpr char kDiamond = '\x04';
constexpr char kShade = '\xB1';

// Row 25: "Use Arrow keys ..." in bright white on blue; the cursor is left at row 1, column 1.
void ShowKeyHelpLine();
// Resets the position, allocates the window, the line table and the saved screen, saves the
// screen under the frame, clears the frame, trims and upper-cases FileName and builds the top
// border.
void InitialiseWindow();
// Draws the top border, the side borders with the right scroll bar and the bottom border with
// the horizontal bar; both diamonds at their start positions.
void DrawFrame();
// Restores the screen under the frame, releases the arrays and closes the document.
void CloseWindow();
// Opens the document (closing one still held from before) and fills the first page; false when
// the opening failed, with the reason in the file error number.
bool OpenDocument();

}  // namespace viewer
