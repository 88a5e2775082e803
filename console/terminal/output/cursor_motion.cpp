// Cursor motions chosen by their length.
#include "console/terminal/output/cursor_motion.h"

namespace console {

// Picks the single control that moves the cursor in the fewest bytes, then writes it out.
// CheapestMotion starts with the full address and lets another control replace it only when
// shorter; AppendMotion turns the chosen kind and count into bytes. It needs the same controls,
// row and column the motion was chosen for. Motions are never combined, so a move that changes
// both row and column is an address or home.
CursorMotion CheapestMotion(const TerminalControls& c, CursorPlace from, int row, int column) {
    using Kind = CursorMotion::Kind;
    if (from.Known && from.Row == row && from.Column == column) return {};
    CursorMotion best{Kind::Address, 0, c.CursorAddress.Length(row, column)};
    auto consider = [&best](Kind how, int count, std::size_t length, bool possible) {
        // A tie keeps the earlier candidate, so the order of the calls below matters.
        if (possible && length < best.Length) best = {how, count, length};
    };
    consider(Kind::Home, 0, c.CursorHome.size(), row == 0 && column == 0 && !c.CursorHome.empty());
    // From an unknown place only address and home will do, as the others keep the row or column or
    // count from it.
    if (!from.Known) return best;
    if (row == from.Row) {
        consider(Kind::Column, column, c.ColumnAddress.Length(column), !c.ColumnAddress.Empty());
        int right = column - from.Column;
        // Column 10 to 7 gives right = -3: this call is ruled out and Left takes count 3.
        consider(Kind::Right, right, c.CursorRight.Length(right),
                 right > 0 && !c.CursorRight.Empty());
        consider(Kind::Left, -right, c.CursorLeft.Length(-right),
                 right < 0 && !c.CursorLeft.Empty());
        consider(Kind::Return, 0, c.CarriageReturn.size(),
                 column == 0 && !c.CarriageReturn.empty());
    }
    if (column == from.Column) {
        consider(Kind::Row, row, c.RowAddress.Length(row), !c.RowAddress.Empty());
        int down = row - from.Row;
        consider(Kind::Down, down, c.CursorDown.Length(down), down > 0 && !c.CursorDown.Empty());
        consider(Kind::Up, -down, c.CursorUp.Length(-down), down < 0 && !c.CursorUp.Empty());
    }
    return best;
}

void AppendMotion(std::string& out, const TerminalControls& c, const CursorMotion& motion, int row,
                  int column) {
    using Kind = CursorMotion::Kind;
    switch (motion.How) {
        case Kind::None:
            break;
        // The only kind that reads row and column; the others use Count or fixed bytes.
        case Kind::Address:
            c.CursorAddress.AppendTo(out, row, column);
            break;
        case Kind::Home:
            out += c.CursorHome;
            break;
        case Kind::Column:
            c.ColumnAddress.AppendTo(out, motion.Count);
            break;
        case Kind::Right:
            c.CursorRight.AppendTo(out, motion.Count);
            break;
        case Kind::Left:
            c.CursorLeft.AppendTo(out, motion.Count);
            break;
        case Kind::Return:
            out += c.CarriageReturn;
            break;
        case Kind::Row:
            c.RowAddress.AppendTo(out, motion.Count);
            break;
        case Kind::Down:
            c.CursorDown.AppendTo(out, motion.Count);
            break;
        case Kind::Up:
            c.CursorUp.AppendTo(out, motion.Count);
            break;
    }
}

}  // namespace console
