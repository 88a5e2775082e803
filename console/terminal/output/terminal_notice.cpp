// Lays out the too-small notice.
#include "console/terminal/output/terminal_notice.h"

#include <algorithm>
#include <sstream>
#include <utility>

namespace console {
namespace {

std::string NoticeText(int rows, int columns) {
    return "Please enlarge the terminal to 80 x 24 (now " + std::to_string(columns) + " x " +
           std::to_string(rows) + ")";
}

// Greedy wrapping at blanks; a word wider than `width` is cut into pieces of `width`.
std::vector<std::string> Wrap(const std::string& text, std::size_t width) {
    std::vector<std::string> lines;
    std::istringstream words(text);
    std::string word;
    std::string line;
    while (words >> word) {
        // The pending line goes out before the pieces so the words keep their order. At width 5,
        // "Please" gives "Pleas" and leaves "e", which becomes its own line before "enlar".
        while (word.size() > width) {
            if (!line.empty()) lines.push_back(std::exchange(line, {}));
            lines.push_back(word.substr(0, width));
            word.erase(0, width);
        }
        if (word.empty()) continue;
        // The 1 is the joining blank; a line of exactly `width` still fits.
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            lines.push_back(std::exchange(line, {}));
        }
        line += (line.empty() ? "" : " ") + word;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

}  // namespace

bool TerminalTooSmall(int rows, int columns) {
    return rows < kSmallestRows || columns < kSmallestColumns;
}

std::vector<NoticeLine> LayOutNotice(int rows, int columns, int width) {
    // A zero width would keep Wrap cutting empty pieces for ever, and a negative one would turn
    // huge in the cast.
    if (rows < 1 || width < 1) return {};
    std::vector<std::string> lines =
        Wrap(NoticeText(rows, columns), static_cast<std::size_t>(width));
    // Dropping the last lines keeps `top` from going negative.
    if (lines.size() > static_cast<std::size_t>(rows)) lines.resize(static_cast<std::size_t>(rows));
    int top = (rows - static_cast<int>(lines.size())) / 2;
    std::vector<NoticeLine> laidOut;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Each line is centred by itself, an odd column left over going to the right: 52
        // characters in 79 columns start at 13.
        int left = (width - static_cast<int>(lines[i].size())) / 2;
        laidOut.push_back({top + static_cast<int>(i), left, lines[i]});
    }
    return laidOut;
}

}  // namespace console
