// The cursor motions a terminal offers, weighed by their length in bytes: an address, a column
// or row address, a relative motion, a carriage return or home, whichever is shortest from
// where the cursor is.
#pragma once

#include <cstddef>
#include <string>

#include "console/terminal/common/terminal_capabilities.h"

namespace console {

// Where the terminal's cursor is, when that is known; rows and columns from 0.
struct CursorPlace {
    bool Known = false;
    int Row = 0;
    int Column = 0;
};

// One way of moving the cursor, and its length in bytes.
struct CursorMotion {
    enum class Kind { None, Address, Home, Column, Right, Left, Return, Row, Down, Up };
    Kind How = Kind::None;
    int Count = 0;  // the column, row or distance, as the kind takes it
    std::size_t Length = 0;
};

// The shortest way from `from` to row, column; None when the cursor is there already.
CursorMotion CheapestMotion(const TerminalControls& controls, CursorPlace from, int row,
                            int column);

// Appends the motion's bytes; `row` and `column` are where it goes.
void AppendMotion(std::string& out, const TerminalControls& controls, const CursorMotion& motion,
                  int row, int column);

}  // namespace console
