// The ways a terminal moves a band of rows by one row, each described once as its steps: the
// same description gives the move's length in bytes, to choose between them, and its bytes.
// - By lines: a line deleted at one end of the band and one inserted at the other. Rows below
//   the band move too and come back; a band that ends at the terminal's last row needs only
//   one of the two.
// - In a scroll region: the region set to the band, an index at its bottom row or a reverse
//   index at its top, and the region back to the whole terminal. After it the cursor's place
//   is not known.
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "console/terminal/common/terminal_capabilities.h"
#include "console/terminal/output/cursor_motion.h"
#include "console/terminal/output/row_shift.h"

namespace console {

struct RowMoveStep {
    enum class Kind {
        GoTo,     // the cursor to Row, Column by the shortest motion
        Address,  // the cursor to Row, Column by a full address (cup)
        Control,  // the bytes of a control without parameters
        Region,   // the scroll region from row Row to row Column (csr)
    };
    Kind How = Kind::Control;
    int Row = 0;
    int Column = 0;
    const std::string* Bytes = nullptr;  // a control's bytes
};

struct RowMove {
    std::array<RowMoveStep, 4> Steps{};
    int Count = 0;
    bool LosesCursor = false;  // the cursor's place is not known after it
    void Add(RowMoveStep step) { Steps[static_cast<std::size_t>(Count++)] = step; }
};

// Each move, where the terminal's controls have it.
bool CanMoveByLines(const TerminalControls& controls);
bool CanMoveInRegion(const TerminalControls& controls, const RowShift& shift);
RowMove MoveByLines(const TerminalControls& controls, const RowShift& shift, int terminalRows);
RowMove MoveInRegion(const TerminalControls& controls, const RowShift& shift, int terminalRows);

// The bytes of the move from the cursor at `from`, and of the motion to the row that comes in,
// which is sent next.
std::size_t RowMoveLength(const TerminalControls& controls, const RowMove& move, CursorPlace from,
                          int incomingRow);

// Appends the move's bytes; where the cursor is after them.
CursorPlace AppendRowMove(std::string& out, const TerminalControls& controls, const RowMove& move,
                          CursorPlace from);

}  // namespace console
