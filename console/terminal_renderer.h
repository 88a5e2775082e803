// Brings the 80 x 25 cell buffer to the terminal. It keeps the last frame it sent and sends
// only what changed, in one write per frame that it composes itself from the terminal's
// controls: rows that moved by one are moved by the terminal, so a line of scrolling costs the
// move, the new row and the few border cells that moved with it. ncurses owns the terminal's
// modes and is told what the frames put on the screen, where the cursor is and which
// attributes are on, so that its own repaints (coming back from a stop) and its way out stay
// right; it is told before anything goes through curses, not with every frame. Where the locale is
// not UTF-8 (line drawing through the terminal's alternate characters), or the terminal cannot be
// addressed that way, ncurses sends the frames itself. The screen sits at the top left; a terminal
// of 24 rows shows rows 1 to 24, and a smaller one a notice instead.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/attributes.h"
#include "console/row_shift.h"
#include "console/text_screen.h"

struct _win_st;  // curses' window; its header stays out of here (its macros take common names)

namespace console {

class ScreenWriter;

// Synchronized output (mode 2026): a terminal that knows it may hold its screen from the first
// to the second.
inline constexpr std::string_view kUpdateBegins = "\x1b[?2026h";
inline constexpr std::string_view kUpdateEnds = "\x1b[?2026l";

struct RendererSetup {
    ColorMode Colors = ColorMode::Monochrome;
    bool Unicode = true;            // the locale is UTF-8: every glyph as itself
    std::string CursorStyleFormat;  // terminfo Ss (parameter 2 block, 4 underline), or empty
    // The terminal takes the DEC private modes (its own controls are of that form), and so
    // passes over those it does not know.
    bool PrivateModes = false;
};

class TerminalRenderer {
 public:
    // `send` writes bytes to the terminal once curses has sent all it holds (the cursor shape
    // goes that way: curses has no call for it).
    using Sender = std::function<void(std::string_view)>;
    // Frames are written to `outputFd`, the terminal curses writes to; without one (-1)
    // curses sends them.
    TerminalRenderer(RendererSetup setup, int outputFd, Sender send);
    TerminalRenderer(RendererSetup setup, Sender send);
    ~TerminalRenderer();
    TerminalRenderer(const TerminalRenderer&) = delete;
    TerminalRenderer& operator=(const TerminalRenderer&) = delete;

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
    // curses has had the terminal to itself (given it back, taken it again): the attributes
    // on are those it says.
    void ForgetLook() { terminalLook_.reset(); }
    // Sends what changed since the last Draw; false when nothing was to be sent.
    bool Draw(const TextScreen& screen);
    // A key's bytes have been read, and its frame follows: the terminal is told at once that an
    // update begins (synchronized output, mode 2026), and the next Draw ends it, with the frame or
    // alone. A terminal that holds its screen for such an update shows the frame whole. Only
    // with direct frames.
    void AnnounceFrame();
    // Ends an update that was announced; the terminal is about to be given back.
    void EndAnnouncedFrame();

    // Telling curses what the frames put on the terminal costs more than the frames
    // themselves, so it is told only when it is to write to the terminal itself: whatever
    // lets curses write (an update, giving the terminal back) catches it up first.
    void CatchCursesUp();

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
    struct Place {
        int Row = 0;  // from 0
        int Column = 0;
        bool operator==(const Place&) const = default;
    };

    int ShownRows() const;
    CursorState WantedCursor(const TextScreen& screen) const;
    bool DrawDirect(const TextScreen& screen);
    bool SendFrame(const TextScreen& screen);
    void PaintThroughCurses(const TextScreen& screen);
    void KeepCursesInStep(const ScreenCells& cells, const ScreenCells* before);
    void ParkCursor(const CursorState& cursor);
    void SetLook(std::string& out, const CellLook& look);
    void RecordLookInCurses();
    void Write(std::string_view bytes);
    bool DrawThroughCurses(const TextScreen& screen);
    bool DrawCells(const TextScreen& screen);
    bool DrawCursor(const TextScreen& screen);
    void DrawNotice();
    void PutCell(_win_st* window, int index, Cell cell);
    void UsePair(int pair);
    void SendCursorShape(bool block);

    RendererSetup setup_;
    int outputFd_ = -1;
    Sender send_;
    std::unique_ptr<ScreenWriter> writer_;  // set when the frames are written directly
    std::string lookBytes_;                 // what curses gives for an attribute change
    // The bytes from one look to another are always the same: those curses gave are kept.
    struct LookChange {
        CellLook From;
        CellLook To;
        std::string Bytes;
    };
    std::vector<LookChange> lookChanges_;
    // The colour pairs set up in curses so far: each is set up as it is first used, as a
    // screen uses only a few, and curses looks over its whole screen for each pair set up.
    std::bitset<kMostColorPairs> pairsMade_;
    // The look the terminal has, as set here; nothing once curses may have changed it.
    std::optional<CellLook> terminalLook_;
    std::optional<CellLook> lookCursesMissed_;  // set without curses, which is to record it
    int rows_ = kScreenRows;
    int columns_ = kScreenColumns;
    ScreenCells sent_{};
    std::array<Cell, kScreenColumns> blankRow_{};  // a row as a clear leaves it
    ScreenCells cursesKnows_{};                    // what curses was last told the terminal shows
    bool clearedSinceCursesLearned_ = false;
    bool sentValid_ = false;
    std::uint64_t sentChanges_ = 0;
    std::optional<CursorState> sentCursor_;
    std::optional<bool> sentBlock_;  // the cursor shape last sent
    std::optional<bool> blockToSend_;
    // Where curses last put the cursor, and believes it to be: every direct frame ends there.
    Place parked_;
    bool noticeShown_ = false;
    bool clearFirst_ = true;
    bool announced_ = false;  // an update was announced and has not ended
};

}  // namespace console
