// Row moves: by lines or in a scroll region.
#include "console/terminal/output/row_moves.h"

namespace console {
namespace {

using Kind = RowMoveStep::Kind;

// The bytes of one step from `at`, appended to `out` where it is given; `at` moves on.
std::size_t Step(std::string* out, const TerminalControls& controls, const RowMoveStep& step,
                 CursorPlace& at) {
    std::size_t length = 0;
    switch (step.How) {
        case Kind::GoTo: {
            // The motion is chosen from `at`, so measuring and appending agree only when both
            // start from the same place and run the same steps.
            CursorMotion motion = CheapestMotion(controls, at, step.Row, step.Column);
            if (out) AppendMotion(*out, controls, motion, step.Row, step.Column);
            length = motion.Length;
            at = {true, step.Row, step.Column};
            break;
        }
        // A full address does not depend on `at`, which a Region step leaves unchanged even though
        // setting the region may move the cursor.
        case Kind::Address:
            if (out) controls.CursorAddress.AppendTo(*out, step.Row, step.Column);
            length = controls.CursorAddress.Length(step.Row, step.Column);
            at = {true, step.Row, step.Column};
            break;
        case Kind::Control:
            if (out) *out += *step.Bytes;
            length = step.Bytes->size();
            break;
        case Kind::Region:
            if (out) controls.ScrollRegion.AppendTo(*out, step.Row, step.Column);
            length = controls.ScrollRegion.Length(step.Row, step.Column);
            break;
    }
    return length;
}

// Runs the move's steps from `at`, appending their bytes to `out` where it is given; their
// length.
std::size_t Run(std::string* out, const TerminalControls& controls, const RowMove& move,
                CursorPlace& at) {
    std::size_t length = 0;
    for (int i = 0; i < move.Count; ++i) {
        length += Step(out, controls, move.Steps[static_cast<std::size_t>(i)], at);
    }
    // Marked after the last step, so that the next motion is not reckoned from a stale place.
    if (move.LosesCursor) at.Known = false;
    return length;
}

// The result refers into `controls`, and MoveInRegion keeps its address in a step: `controls` must
// outlive the move.
const std::string& Index(const TerminalControls& controls, const RowShift& shift) {
    return shift.Up ? controls.ScrollForward : controls.ScrollReverse;
}

}  // namespace

bool CanMoveByLines(const TerminalControls& controls) {
    return !controls.InsertLine.empty() && !controls.DeleteLine.empty();
}

bool CanMoveInRegion(const TerminalControls& controls, const RowShift& shift) {
    return !controls.ScrollRegion.Empty() && !Index(controls, shift).empty();
}

RowMove MoveByLines(const TerminalControls& controls, const RowShift& shift, int terminalRows) {
    // Deletion goes first, so that the insertion pushes no row off the terminal's end. With 24
    // rows and band 2 to 5 moving up, deleting row 2 brings old row 6 to row 5; inserting at row 5
    // puts it back at 6 and leaves row 5 blank.
    bool atBottom = shift.Bottom == terminalRows - 1;
    int deletion = shift.Up ? shift.Top : shift.Bottom;
    int insertion = shift.Up ? shift.Bottom : shift.Top;
    RowMove move;
    if (shift.Up || !atBottom) {
        move.Add({Kind::GoTo, deletion, 0});
        move.Add({Kind::Control, 0, 0, &controls.DeleteLine});
    }
    // Moving up in a band that ends at the last row, the deletion alone already leaves that row
    // blank.
    if (!shift.Up || !atBottom) {
        move.Add({Kind::GoTo, insertion, 0});
        move.Add({Kind::Control, 0, 0, &controls.InsertLine});
    }
    return move;
}

RowMove MoveInRegion(const TerminalControls& controls, const RowShift& shift, int terminalRows) {
    RowMove move;
    move.Add({Kind::Region, shift.Top, shift.Bottom});
    move.Add({Kind::Address, shift.Up ? shift.Bottom : shift.Top, 0});
    move.Add({Kind::Control, 0, 0, &Index(controls, shift)});
    // Without this, later scrolling would stay confined to the band.
    move.Add({Kind::Region, 0, terminalRows - 1});
    move.LosesCursor = true;
    return move;
}

std::size_t RowMoveLength(const TerminalControls& controls, const RowMove& move, CursorPlace from,
                          int incomingRow) {
    // `from` is a copy that Run advances, so the motion added below starts where the move ends and
    // the caller's cursor is untouched.
    std::size_t length = Run(nullptr, controls, move, from);
    return length + CheapestMotion(controls, from, incomingRow, 0).Length;
}

CursorPlace AppendRowMove(std::string& out, const TerminalControls& controls, const RowMove& move,
                          CursorPlace from) {
    Run(&out, controls, move, from);
    // By now this is the place after the move; where Known is false, its Row and Column mean
    // nothing.
    return from;
}

}  // namespace console
