// Row moves between frames: every band is weighed by the cells it saves, less the cells of the
// incoming row that would not have been sent (it is sent whole, its old contents gone) and the
// bytes of the move itself.
#include "console/terminal/output/row_shift.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

namespace console {
namespace {

// What moving rows costs in the terminal's own controls (a line deletion and insertion or a
// scroll region with an index), counted as cells that could have been sent instead.
constexpr int kMoveCost = 24;

// Cells equal between row `a` of `first` and row `b` of `second`. Most rows are equal whole or
// not at all: a whole comparison comes first.
int EqualCells(const ScreenCells& first, int a, const ScreenCells& second, int b) {
    const Cell* x = &first[static_cast<std::size_t>(a * kScreenColumns)];
    const Cell* y = &second[static_cast<std::size_t>(b * kScreenColumns)];
    if (std::memcmp(x, y, kScreenColumns * sizeof(Cell)) == 0) return kScreenColumns;
    // Counted in cell-wide lanes, so that the loop runs as vector operations.
    std::uint16_t equal = 0;
    for (int c = 0; c < kScreenColumns; ++c)
        equal = static_cast<std::uint16_t>(equal + (x[c] == y[c]));
    return equal;
}

struct Scores {
    std::array<int, kScreenRows> Same{};   // wanted row r against shown row r
    std::array<int, kScreenRows> Above{};  // wanted row r against shown row r + 1 (rows move up)
    std::array<int, kScreenRows> Below{};  // wanted row r against shown row r - 1 (rows move down)
};

Scores Score(const ScreenCells& shown, const ScreenCells& wanted, int rows) {
    Scores scores;
    for (int r = 0; r < rows; ++r) {
        auto at = static_cast<std::size_t>(r);
        scores.Same[at] = EqualCells(wanted, r, shown, r);
        if (r + 1 < rows) scores.Above[at] = EqualCells(wanted, r, shown, r + 1);
        if (r > 0) scores.Below[at] = EqualCells(wanted, r, shown, r - 1);
    }
    return scores;
}

struct Candidate {
    RowShift Shift;
    int Gain = 0;
};

// The best band in one direction: the moved rows' gains summed, less the incoming row's loss
// (it is sent whole, where without the move only its changed cells would have been: its
// unchanged cells are the loss). Moving up, rows first..last take the rows below them and
// last + 1 comes in; moving down, rows first..last take the rows above them and first - 1
// comes in. With the gains' running sums this is one pass: the band ending at each row is
// best begun where the sum before it (with the incoming row's loss, moving down) is least.
Candidate BestBand(const Scores& scores, int rows, bool up) {
    const auto& moved = up ? scores.Above : scores.Below;
    auto same = [&](int r) { return scores.Same[static_cast<std::size_t>(r)]; };
    Candidate best;
    int sum = 0;  // the gains of rows 0 .. last
    // The least cost before a band's first row, and that row: moving up the gains before it;
    // moving down, where the band begins at row 1 at least, those and the incoming row's loss.
    int leastBefore = up ? 0 : std::numeric_limits<int>::max();
    int leastFirst = up ? 0 : 1;
    for (int last = 0; last < rows; ++last) {
        int before = sum;
        sum += moved[static_cast<std::size_t>(last)] - same(last);
        if (up) {
            if (before < leastBefore) {
                leastBefore = before;
                leastFirst = last;
            }
            if (last + 1 >= rows) continue;
            int gain = sum - leastBefore - same(last + 1);
            if (gain > best.Gain) best = {RowShift{leastFirst, last + 1, true}, gain};
        } else {
            if (last == 0) continue;
            if (before + same(last - 1) < leastBefore) {
                leastBefore = before + same(last - 1);
                leastFirst = last;
            }
            int gain = sum - leastBefore;
            if (gain > best.Gain) best = {RowShift{leastFirst - 1, last, false}, gain};
        }
    }
    return best;
}

}  // namespace

std::optional<RowShift> FindRowShift(const ScreenCells& shown, const ScreenCells& wanted,
                                     int rows) {
    rows = std::clamp(rows, 0, kScreenRows);
    Scores scores = Score(shown, wanted, rows);
    Candidate up = BestBand(scores, rows, true);
    Candidate down = BestBand(scores, rows, false);
    const Candidate& best = up.Gain >= down.Gain ? up : down;
    if (best.Gain <= kMoveCost) return std::nullopt;
    return best.Shift;
}

int SourceRow(const RowShift& shift, int row) {
    if (shift.Up && row >= shift.Top && row < shift.Bottom) return row + 1;
    if (!shift.Up && row > shift.Top && row <= shift.Bottom) return row - 1;
    return row;
}

}  // namespace console
