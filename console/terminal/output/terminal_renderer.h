// Brings the 80 x 25 cell buffer to the terminal. It keeps the last frame it sent and sends
// only what changed, in a frame that it composes itself from the terminal's controls: rows
// that moved by one are moved by the terminal, so a line of scrolling costs the move, the new
// row and the few border cells that moved with it. The cursor's place, visibility and shape go
// in the same write. A frame with nothing to send writes nothing. The screen sits at the top
// left; a terminal of 24 rows shows rows 1 to 24, and a smaller one a notice instead.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/terminal/common/terminal_capabilities.h"
#include "console/terminal/output/attributes.h"
#include "console/terminal/output/row_shift.h"
#include "console/terminal/output/screen_writer.h"
#include "console/text_screen.h"

namespace console {

// Synchronized output (mode 2026): a terminal that knows it may hold its screen from the first
// to the second.
inline constexpr std::string_view kUpdateBegins = "\x1b[?2026h";
inline constexpr std::string_view kUpdateEnds = "\x1b[?2026l";

struct RendererSetup {
    ColorMode Colors = ColorMode::Monochrome;
    bool Unicode = true;            // the locale is UTF-8: every glyph as itself
    std::string CursorStyleFormat;  // DECSCUSR as terminfo's Ss gives it (2 block, 4 underline),
                                    // or empty where the terminal takes no cursor styles
    // The terminal takes the DEC private modes (its own controls are of that form), and so
    // passes over those it does not know.
    bool PrivateModes = false;
    std::string HideCursor;  // civis
    std::string ShowCursor;  // cnorm
};

class TerminalRenderer {
 public:
    // Frames are written to `outputFd`. The controls are those of the loaded description.
    TerminalRenderer(RendererSetup setup, TerminalControls controls, int outputFd);
    TerminalRenderer(const TerminalRenderer&) = delete;
    TerminalRenderer& operator=(const TerminalRenderer&) = delete;

    // The terminal's size now; a new size repaints everything at the next Draw.
    void SetTerminalSize(int rows, int columns);
    // The terminal's contents and state are unknown (it was given back, or another program
    // has drawn there): clear and repaint everything at the next Draw.
    void Invalidate();
    // Sends what changed since the last Draw; false when nothing was to be sent.
    bool Draw(const TextScreen& screen);

    int Rows() const { return rows_; }
    int Columns() const { return columns_; }

 private:
    struct CursorState {
        bool Visible;
        int Row;  // from 0
        int Column;
        bool Block;
        bool operator==(const CursorState&) const = default;
    };

    // The terminal rows the screen's rows are shown on: all 25, or as many as there are.
    int ShownRows() const;
    bool ShownCellsDiffer(const TextScreen& screen) const;
    CursorState WantedCursor(const TextScreen& screen) const;
    void ComposeCells(const TextScreen& screen);
    void ComposeCursor(const CursorState& cursor);
    void ComposeNotice();
    void ParkCursor();
    void OpenUpdate();
    void Send();
    void Write(std::string_view bytes);

    RendererSetup setup_;
    int outputFd_ = -1;
    ScreenWriter writer_;
    std::string frame_;  // the bytes of the frame being made
    int rows_ = kScreenRows;
    int columns_ = kScreenColumns;
    ScreenCells sent_{};
    std::array<Cell, kScreenColumns> blankRow_{};  // a row as a clear leaves it
    bool sentValid_ = false;
    std::uint64_t sentChanges_ = 0;
    std::optional<CursorState> sentCursor_;
    std::optional<bool> sentBlock_;  // the cursor shape last sent
    bool noticeShown_ = false;
    bool updateOpen_ = false;  // the frame being made has opened its update already
};

}  // namespace console
