// The renderer: cells -> curses characters, the changed-cell diff, the cursor and the notice.
#include "console/terminal_renderer.h"

#include <algorithm>
#include <utility>

#include "console/cp437.h"
#include "console/terminal_curses.h"
#include "console/terminal_notice.h"

namespace console {
namespace {

// Parameters of the cursor-style sequence (DECSCUSR).
constexpr int kSteadyBlock = 2;
constexpr int kSteadyUnderline = 4;

attr_t CursesAttributes(const CellLook& look) {
    attr_t attributes = A_NORMAL;
    if (look.Bold) attributes |= A_BOLD;
    if (look.Blink) attributes |= A_BLINK;
    if (look.Reverse) attributes |= A_REVERSE;
    return attributes;
}

}  // namespace

TerminalRenderer::TerminalRenderer(RendererSetup setup, Sender send)
    : setup_(std::move(setup)), send_(std::move(send)) {}

void TerminalRenderer::SetTerminalSize(int rows, int columns) {
    if (rows == rows_ && columns == columns_) return;
    rows_ = rows;
    columns_ = columns;
    Invalidate();
}

void TerminalRenderer::Invalidate() {
    sentValid_ = false;
    sentCursor_.reset();
    sentBlock_.reset();
    noticeShown_ = false;
    clearFirst_ = true;
}

bool TerminalRenderer::Draw(const TextScreen& screen) {
    if (TerminalTooSmall(rows_, columns_)) {
        if (noticeShown_) return false;
        DrawNotice();
        return true;
    }
    if (clearFirst_) {
        // Whatever the terminal shows now (a notice, another program's output after a
        // resume) goes: ncurses clears the screen and paints every cell of the frame.
        werase(stdscr);
        clearok(curscr, TRUE);
        clearFirst_ = false;
    }
    bool cellsSent = DrawCells(screen);
    bool cursorSent = DrawCursor(screen);
    if (!cellsSent && !cursorSent) return false;
    // Writing cells moves curses' cursor; a visible cursor goes where the console's is, a
    // hidden one stays wherever the update left it.
    bool visible = sentCursor_ && sentCursor_->Visible;
    leaveok(stdscr, visible ? FALSE : TRUE);
    if (visible) wmove(stdscr, sentCursor_->Row, sentCursor_->Column);
    wnoutrefresh(stdscr);
    doupdate();
    if (blockToSend_) SendCursorShape(*std::exchange(blockToSend_, std::nullopt));
    return true;
}

bool TerminalRenderer::DrawCells(const TextScreen& screen) {
    if (sentValid_ && screen.Changes() == sentChanges_) return false;
    const auto& cells = screen.Cells();
    int shownCells = std::min(rows_, kScreenRows) * kScreenColumns;
    bool any = false;
    for (int index = 0; index < shownCells; ++index) {
        auto at = static_cast<std::size_t>(index);
        if (sentValid_ && cells[at] == sent_[at]) continue;
        PutCell(index, cells[at]);
        any = true;
    }
    sent_ = cells;
    sentValid_ = true;
    sentChanges_ = screen.Changes();
    return any;
}

void TerminalRenderer::PutCell(int index, Cell cell) {
    CellLook look = LookOf(CellAttribute(cell), setup_.Colors);
    attr_t attributes = CursesAttributes(look);
    std::uint8_t character = CellCharacter(cell);
    wchar_t text[2] = {0, 0};
    if (setup_.Unicode) {
        text[0] = static_cast<wchar_t>(Cp437DisplayCodePoint(character));
    } else {
        NarrowGlyph glyph = Cp437NarrowGlyph(character);
        text[0] = static_cast<wchar_t>(glyph.Character);
        if (glyph.LineDrawing) attributes |= A_ALTCHARSET;
    }
    cchar_t curses;
    setcchar(&curses, text, attributes, static_cast<short>(look.Pair), nullptr);
    // The terminal's bottom-right cell reports ERR (the terminal would scroll), but the cell is
    // drawn; nothing to do about it.
    mvwadd_wch(stdscr, index / kScreenColumns, index % kScreenColumns, &curses);
}

bool TerminalRenderer::DrawCursor(const TextScreen& screen) {
    int row = screen.CursorRow() - 1;
    CursorState wanted{screen.CursorVisible() && row < rows_, row, screen.CursorColumn() - 1,
                       screen.Shape().EndLine - screen.Shape().StartLine >= 4};
    if (sentCursor_ && *sentCursor_ == wanted) return false;
    // Insert mode's tall cursor is a block, overwrite mode's short one an underline.
    if (wanted.Visible && !setup_.CursorStyleFormat.empty() && sentBlock_ != wanted.Block) {
        blockToSend_ = wanted.Block;
    }
    if (!sentCursor_ || sentCursor_->Visible != wanted.Visible) curs_set(wanted.Visible ? 1 : 0);
    sentCursor_ = wanted;
    return true;
}

void TerminalRenderer::SendCursorShape(bool block) {
    const char* sequence =
        tiparm(setup_.CursorStyleFormat.c_str(), block ? kSteadyBlock : kSteadyUnderline);
    if (sequence) send_(sequence);
    sentBlock_ = block;
}

void TerminalRenderer::DrawNotice() {
    werase(stdscr);
    for (const NoticeLine& line : LayOutNotice(rows_, columns_)) {
        mvwaddnstr(stdscr, line.Row, line.Column, line.Text.c_str(),
                   static_cast<int>(line.Text.size()));
    }
    curs_set(0);
    clearok(curscr, TRUE);
    wnoutrefresh(stdscr);
    doupdate();
    noticeShown_ = true;
    sentValid_ = false;
    sentCursor_.reset();
    clearFirst_ = true;
}

}  // namespace console
