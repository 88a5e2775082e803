// The row moves: the bytes a move sends are those its length counted, whatever the terminal's
// controls, the band and where the cursor stands; and on xterm the two moves of the viewer's
// text rows are the controls written out here by hand.
#include <gtest/gtest.h>

#include <string>

#include "console/terminal/common/terminal_capabilities.h"
#include "console/terminal/output/row_moves.h"

namespace console {
namespace {

struct Loaded {
    explicit Loaded(const char* term) {
        std::string whyNot;
        EXPECT_TRUE(LoadTerminalDescription(term, -1, whyNot)) << whyNot;
        Controls = LoadTerminalControls();
    }
    ~Loaded() { UnloadTerminalDescription(); }
    TerminalControls Controls;
};

// The bytes the move sends and then the motion to the incoming row, as the cells send it.
std::string Sent(const TerminalControls& controls, const RowMove& move, CursorPlace from,
                 int incoming) {
    std::string out;
    CursorPlace after = AppendRowMove(out, controls, move, from);
    CursorMotion motion = CheapestMotion(controls, after, incoming, 0);
    AppendMotion(out, controls, motion, incoming, 0);
    return out;
}

TEST(RowMoves, TheLengthOfAMoveIsTheBytesItSends) {
    const RowShift shifts[] = {
        {1, 22, true}, {1, 22, false}, {0, 24, true}, {0, 24, false},
        {5, 24, true}, {5, 24, false}, {0, 9, true},  {10, 11, false},
    };
    const CursorPlace places[] = {{false, 0, 0}, {true, 1, 0}, {true, 24, 79}, {true, 22, 0}};
    for (const char* term : {"xterm-256color", "linux", "vt100", "ansi", "screen", "rxvt"}) {
        SCOPED_TRACE(term);
        Loaded loaded(term);
        const TerminalControls& controls = loaded.Controls;
        for (const RowShift& shift : shifts) {
            SCOPED_TRACE(testing::Message()
                         << shift.Top << "-" << shift.Bottom << (shift.Up ? " up" : " down"));
            for (CursorPlace from : places) {
                SCOPED_TRACE(testing::Message()
                             << from.Known << " " << from.Row << "," << from.Column);
                int incoming = IncomingRow(shift);
                if (CanMoveByLines(controls)) {
                    RowMove move = MoveByLines(controls, shift, 25);
                    EXPECT_EQ(RowMoveLength(controls, move, from, incoming),
                              Sent(controls, move, from, incoming).size());
                }
                if (CanMoveInRegion(controls, shift)) {
                    RowMove move = MoveInRegion(controls, shift, 25);
                    EXPECT_EQ(RowMoveLength(controls, move, from, incoming),
                              Sent(controls, move, from, incoming).size());
                }
            }
        }
    }
}

// xterm: delete a line at the band's top and insert one at its bottom (the row address, vpa,
// is as short as a move down), or a region, an index and the region back.
TEST(RowMoves, XtermMovesTheViewersTextRowsWithItsOwnControls) {
    Loaded loaded("xterm-256color");
    const TerminalControls& controls = loaded.Controls;
    const RowShift up{1, 22, true};
    const RowShift down{1, 22, false};
    struct Case {
        RowMove Move;
        const char* Bytes;
    };
    const Case cases[] = {
        {MoveByLines(controls, up, 25), "\x1b[2;1H\x1b[M\x1b[23d\x1b[L"},
        {MoveByLines(controls, down, 25), "\x1b[23;1H\x1b[M\x1b[2d\x1b[L"},
        {MoveInRegion(controls, up, 25), "\x1b[2;23r\x1b[23;1H\n\x1b[1;25r"},
        {MoveInRegion(controls, down, 25), "\x1b[2;23r\x1b[2;1H\x1bM\x1b[1;25r"},
    };
    for (const Case& c : cases) {
        std::string out;
        CursorPlace after = AppendRowMove(out, controls, c.Move, {false, 0, 0});
        EXPECT_EQ(out, c.Bytes);
        EXPECT_EQ(after.Known, !c.Move.LosesCursor);
    }
}

}  // namespace
}  // namespace console
