// Finding the rows of the screen that moved up or down by one row between what the terminal
// shows and the next frame (the viewer's window scrolled by a line), so that the terminal can
// move those rows itself and only the row that comes in has to be sent.
#pragma once

#include <array>
#include <optional>

#include "console/text_screen.h"

namespace console {

using ScreenCells = std::array<Cell, kScreenCells>;

// A band of rows that moves by one row; rows count from 0 and both ends belong to the band.
struct RowShift {
    int Top = 0;
    int Bottom = 0;
    bool Up = true;  // the rows move up and a new row comes in at Bottom; else down, new at Top
    bool operator==(const RowShift&) const = default;
};

// The row of the band that the move leaves to be written afresh.
inline int IncomingRow(const RowShift& shift) { return shift.Up ? shift.Bottom : shift.Top; }

// The band whose move saves the most cells over sending the rows as they are, among the first
// `rows` rows; nothing when no move saves enough to pay for itself.
std::optional<RowShift> FindRowShift(const ScreenCells& shown, const ScreenCells& wanted, int rows);

// The row whose cells terminal row `row` shows once the band has moved: the row below or above
// it inside the band, the row itself elsewhere. The incoming row keeps its own: its cells are
// unknown once the terminal has moved the band.
int SourceRow(const RowShift& shift, int row);

}  // namespace console
