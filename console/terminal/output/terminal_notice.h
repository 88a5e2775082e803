// The notice shown in place of the screen while the terminal is too small for it: which
// sizes count as too small, and the notice's words wrapped and centred in what there is.
#pragma once

#include <string>
#include <vector>

namespace console {

// The screen needs 80 columns; with 24 rows all but its last row are shown.
constexpr int kSmallestColumns = 80;
constexpr int kSmallestRows = 24;

bool TerminalTooSmall(int rows, int columns);

struct NoticeLine {
    int Row;     // from 0
    int Column;  // from 0
    std::string Text;
};

// The lines of the notice for a terminal of `rows` x `columns`, each inside its first `width`
// columns (all of them unless said), centred across those and down; words are not split
// unless one alone is wider than that.
std::vector<NoticeLine> LayOutNotice(int rows, int columns, int width);
inline std::vector<NoticeLine> LayOutNotice(int rows, int columns) {
    return LayOutNotice(rows, columns, columns);
}

}  // namespace console
