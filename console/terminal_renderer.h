// Brings the 80 x 25 cell buffer to the terminal through ncurses. It keeps the last frame it
// sent and writes only the cells that changed into the curses screen, then updates the
// terminal once; ncurses turns rows that moved into a scroll. The screen sits at the top left;
// a terminal of 24 rows shows rows 1 to 24, and a smaller one a notice instead.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "console/attributes.h"
#include "console/text_screen.h"

namespace console {

struct RendererSetup {
    ColorMode Colors = ColorMode::Monochrome;
    bool Unicode = true;            // the locale is UTF-8: every glyph as itself
    std::string CursorStyleFormat;  // terminfo Ss (parameter 2 block, 4 underline), or empty
};

class TerminalRenderer {
 public:
    // `send` writes bytes to the terminal once curses has sent all it holds (the cursor shape
    // goes that way: curses has no call for it).
    using Sender = std::function<void(std::string_view)>;
    TerminalRenderer(RendererSetup setup, Sender send);

    // The terminal's size now; a new size repaints everything at the next Draw.
    void SetTerminalSize(int rows, int columns);
    // The terminal's contents are unknown (another program has drawn there): clear and
    // repaint everything.
    void Invalidate();
    // The cursor shape was reset (the terminal was given back for a while): send it again.
    void ForgetCursorShape() {
        sentBlock_.reset();
        sentCursor_.reset();
    }
    // Sends what changed since the last Draw; false when nothing was to be sent.
    bool Draw(const TextScreen& screen);

    int Rows() const { return rows_; }
    int Columns() const { return columns_; }
    bool NoticeShown() const { return noticeShown_; }

 private:
    struct CursorState {
        bool Visible;
        int Row;  // from 0
        int Column;
        bool Block;
        bool operator==(const CursorState&) const = default;
    };

    bool DrawCells(const TextScreen& screen);
    bool DrawCursor(const TextScreen& screen);
    void DrawNotice();
    void PutCell(int index, Cell cell);
    void SendCursorShape(bool block);

    RendererSetup setup_;
    Sender send_;
    int rows_ = kScreenRows;
    int columns_ = kScreenColumns;
    std::array<Cell, kScreenCells> sent_{};
    bool sentValid_ = false;
    std::uint64_t sentChanges_ = 0;
    std::optional<CursorState> sentCursor_;
    std::optional<bool> sentBlock_;  // the cursor shape last sent
    std::optional<bool> blockToSend_;
    bool noticeShown_ = false;
    bool clearFirst_ = true;
};

}  // namespace console
