// The renderer: the changed-cell diff, frames written directly (or through curses), curses
// kept in step with the terminal, the cursor and the notice.
#include "console/terminal_renderer.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "console/cp437.h"
#include "console/screen_writer.h"
#include "console/terminal_capabilities.h"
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

// The curses character that shows a cell: its glyph, or in a locale without UTF-8 its
// stand-in (line drawing through the alternate characters), in the cell's look.
cchar_t CursesCharacter(Cell cell, const CellLook& look, const RendererSetup& setup) {
    attr_t attributes = CursesAttributes(look);
    std::uint8_t character = CellCharacter(cell);
    wchar_t text[2] = {0, 0};
    if (setup.Unicode) {
        text[0] = static_cast<wchar_t>(Cp437DisplayCodePoint(character));
    } else {
        NarrowGlyph glyph = Cp437NarrowGlyph(character);
        text[0] = static_cast<wchar_t>(glyph.Character);
        if (glyph.LineDrawing) attributes |= A_ALTCHARSET;
    }
    cchar_t curses{};
    setcchar(&curses, text, attributes, static_cast<short>(look.Pair), nullptr);
    return curses;
}

std::string* collectedLook = nullptr;

int CollectLookByte(int byte) {
    collectedLook->push_back(static_cast<char>(byte));
    return byte;
}

// Sends what curses holds in its own output. curses has no call that only does that; a delay
// of no time is one (which on some terminals also sleeps for an instant: it is kept for the
// few places that need it).
void FlushCurses() { delay_output(0); }

// Every look change of a screen's few looks, and then some.
constexpr std::size_t kKeptLookChanges = 64;

}  // namespace

TerminalRenderer::TerminalRenderer(RendererSetup setup, int outputFd, Sender send)
    : setup_(std::move(setup)), outputFd_(outputFd), send_(std::move(send)) {
    // The last pair is set up first, so that curses sizes its table of pairs once: grown a
    // pair at a time, this curses loses one of its records of them on the way.
    UsePair(PairCount(setup_.Colors) - 1);
    if (outputFd_ < 0 || !setup_.Unicode) return;
    auto writer = std::make_unique<ScreenWriter>(
        LoadTerminalControls(), setup_.Colors,
        [this](std::string& out, const CellLook& look) { SetLook(out, look); });
    if (!writer->CanPaint()) return;
    writer_ = std::move(writer);
    writer_->SetTerminalSize(rows_, columns_);
    // curses moves the cursor to its next frame's cursor at the end of every update, so that
    // it always knows where the cursor is: the parking place.
    leaveok(stdscr, FALSE);
    leaveok(newscr, FALSE);
    // curses' first update goes out now: the start-up strings it still holds, its clear of
    // the screen, and the cursor parked home. After that curses sends all it writes at once.
    doupdate();
}

TerminalRenderer::TerminalRenderer(RendererSetup setup, Sender send)
    : TerminalRenderer(std::move(setup), -1, std::move(send)) {}

TerminalRenderer::~TerminalRenderer() = default;

void TerminalRenderer::SetTerminalSize(int rows, int columns) {
    if (rows == rows_ && columns == columns_) return;
    rows_ = rows;
    columns_ = columns;
    if (writer_) writer_->SetTerminalSize(rows, columns);
    Invalidate();
}

void TerminalRenderer::Invalidate() {
    sentValid_ = false;
    terminalLook_.reset();
    sentCursor_.reset();
    sentBlock_.reset();
    noticeShown_ = false;
    clearFirst_ = true;
}

bool TerminalRenderer::Draw(const TextScreen& screen) {
    bool sent = false;
    if (TerminalTooSmall(rows_, columns_)) {
        if (!noticeShown_) {
            DrawNotice();
            sent = true;
        }
    } else {
        sent = writer_ ? DrawDirect(screen) : DrawThroughCurses(screen);
    }
    EndAnnouncedFrame();
    return sent;
}

void TerminalRenderer::AnnounceFrame() {
    if (!writer_ || !setup_.PrivateModes || announced_ || TerminalTooSmall(rows_, columns_)) {
        return;
    }
    Write(kUpdateBegins);
    announced_ = true;
}

void TerminalRenderer::EndAnnouncedFrame() {
    if (!std::exchange(announced_, false)) return;
    Write(kUpdateEnds);
}

int TerminalRenderer::ShownRows() const { return std::min(rows_, kScreenRows); }

TerminalRenderer::CursorState TerminalRenderer::WantedCursor(const TextScreen& screen) const {
    int row = screen.CursorRow() - 1;
    // Insert mode's tall cursor is a block, overwrite mode's short one an underline.
    return {screen.CursorVisible() && row < rows_, row, screen.CursorColumn() - 1,
            screen.Shape().EndLine - screen.Shape().StartLine >= 4};
}

bool TerminalRenderer::DrawDirect(const TextScreen& screen) {
    CursorState cursor = WantedCursor(screen);
    bool cellsChanged = !sentValid_ || screen.Changes() != sentChanges_;
    if (!cellsChanged && sentCursor_ && *sentCursor_ == cursor) return false;
    bool wasVisible = sentCursor_ && sentCursor_->Visible;
    // The cursor is hidden before the cells change and shown once it is in its place.
    if (!cursor.Visible && (wasVisible || !sentCursor_)) curs_set(0);
    if (cellsChanged && !SendFrame(screen)) PaintThroughCurses(screen);
    ParkCursor(cursor);
    if (cursor.Visible && !wasVisible) curs_set(1);
    if (cursor.Visible && !setup_.CursorStyleFormat.empty() && sentBlock_ != cursor.Block) {
        SendCursorShape(cursor.Block);
    }
    sentCursor_ = cursor;
    return true;
}

// One frame in one write: the whole screen after a clear, or what changed, with a band of
// rows that moved by one moved by the terminal. False, with nothing sent, where the frame
// cannot be written so (it would need the bottom-right cell of a terminal that scrolls there).
bool TerminalRenderer::SendFrame(const TextScreen& screen) {
    const ScreenCells& cells = screen.Cells();
    int rows = ShownRows();
    // What each terminal row shows: its row of the last frame, or after a move the row that
    // moved there, or after a clear a blank row.
    ScreenWriter::ShownRows shown{};
    auto sentRow = [this](int row) { return sent_.data() + row * kScreenColumns; };
    for (int row = 0; row < kScreenRows; ++row) shown[static_cast<std::size_t>(row)] = sentRow(row);
    ScreenWriter::RowFlags unknown{};
    std::optional<RowShift> shift;
    int firstRow = 0;
    writer_->Begin(parked_.Row, parked_.Column);
    if (!sentValid_) {
        bool inOwnColors = writer_->ClearAll();
        if (auto blank = writer_->ClearedCell(); blank && inOwnColors) {
            blankRow_.fill(*blank);
            shown.fill(blankRow_.data());
        } else {
            unknown.fill(true);
        }
    } else if ((shift = FindRowShift(sent_, cells, rows)) && writer_->CanMoveRows(*shift)) {
        writer_->MoveRows(*shift);
        for (int row = shift->Top; row <= shift->Bottom; ++row) {
            shown[static_cast<std::size_t>(row)] = sentRow(SourceRow(*shift, row));
        }
        firstRow = IncomingRow(*shift);
        unknown[static_cast<std::size_t>(firstRow)] = true;
    } else {
        shift.reset();
    }
    if (!writer_->WriteCells(shown, unknown, cells, rows, firstRow)) {
        // No cell was written; the clear or the move and the looks set for them go out, so
        // that curses' record of the attributes stays true, and curses paints the rest.
        Write(writer_->Composed());
        return false;
    }
    writer_->MoveTo(parked_.Row, parked_.Column);
    if (std::exchange(announced_, false)) writer_->AppendControl(kUpdateEnds);
    Write(writer_->Composed());
    if (!sentValid_) clearedSinceCursesLearned_ = true;
    sent_ = cells;
    sentValid_ = true;
    sentChanges_ = screen.Changes();
    return true;
}

// curses learns what the terminal shows: the cells that differ from what it knew, or all of
// them after a clear.
void TerminalRenderer::CatchCursesUp() {
    RecordLookInCurses();
    // Where curses sends the frames itself, or the last frame is no longer on the terminal,
    // there is nothing to tell.
    if (!writer_ || !sentValid_ || (cursesKnows_ == sent_ && !clearedSinceCursesLearned_)) return;
    KeepCursesInStep(sent_, clearedSinceCursesLearned_ ? nullptr : &cursesKnows_);
    cursesKnows_ = sent_;
    clearedSinceCursesLearned_ = false;
}

// curses paints the whole screen itself: it has its own way with the last cell.
void TerminalRenderer::PaintThroughCurses(const TextScreen& screen) {
    CatchCursesUp();
    terminalLook_.reset();
    werase(stdscr);
    for (int index = 0; index < ShownRows() * kScreenColumns; ++index) {
        PutCell(stdscr, index, screen.Cells()[static_cast<std::size_t>(index)]);
    }
    clearok(curscr, TRUE);
    wmove(stdscr, parked_.Row, parked_.Column);
    wnoutrefresh(stdscr);
    doupdate();
    sent_ = screen.Cells();
    cursesKnows_ = sent_;
    clearedSinceCursesLearned_ = false;
    sentValid_ = true;
    sentChanges_ = screen.Changes();
}

// curses is told what the terminal shows: its record of the terminal (curscr), against which
// its updates are made, and its next frame (newscr), from which it repaints (coming back from
// a stop), both become the frame sent, with nothing left for an update to send. `before` is
// what curses knew, or nothing after a clear. (The window stdscr is left alone: curses paints
// from it only where everything is painted afresh, and then it is filled first.)
void TerminalRenderer::KeepCursesInStep(const ScreenCells& cells, const ScreenCells* before) {
    if (!before) {
        werase(newscr);
        werase(curscr);
    }
    // The cells go into the next frame, and the rows they changed are copied from there.
    for (int row = 0; row < ShownRows(); ++row) {
        bool changed = false;
        for (int column = 0; column < kScreenColumns; ++column) {
            auto at = static_cast<std::size_t>(row * kScreenColumns + column);
            if (before && cells[at] == (*before)[at]) continue;
            PutCell(newscr, static_cast<int>(at), cells[at]);
            changed = true;
        }
        if (changed) copywin(newscr, curscr, row, 0, row, 0, row, kScreenColumns - 1, FALSE);
    }
    untouchwin(newscr);
    untouchwin(curscr);
    // The next frame's cursor is where curses' next update leaves the terminal's.
    wmove(newscr, parked_.Row, parked_.Column);
    if (!before) {
        // A repaint that curses had planned (after a new size) has just been made.
        clearok(curscr, FALSE);
        clearok(newscr, FALSE);
    }
}

// A visible cursor goes where the console's is, through curses so that it knows; a hidden
// one stays home. Frames end where curses left the cursor, so it is never wrong about it.
void TerminalRenderer::ParkCursor(const CursorState& cursor) {
    Place place = cursor.Visible ? Place{cursor.Row, cursor.Column} : Place{};
    if (place == parked_) return;
    CatchCursesUp();
    terminalLook_.reset();
    // The next frame's cursor is set directly: its window (stdscr) does not hold the frame.
    wmove(newscr, place.Row, place.Column);
    doupdate();
    parked_ = place;
}

// Attributes go through curses, which sends them the way it sends its own and records them
// as the terminal's; its next update then starts from the truth. The pair is given in the
// attributes too, as curses keeps it in its cells, or curses would take every call for a
// change. Going over to the terminal's own colours (pair 0), curses puts its colour reset
// into its own output instead of handing it over: what the frame holds so far goes out
// first, then curses' output, and the frame goes on from there.
//
// A change curses has given before is made from the bytes it gave then, and curses records
// the look later, before anything else of curses reaches the terminal: asking curses costs
// more than all the rest of a line's bytes. Where curses has written by itself since, the
// terminal's look is what curses says it is, and curses is asked again.
void TerminalRenderer::SetLook(std::string& out, const CellLook& look) {
    const bool flushes = look.Pair == 0 && setup_.Colors != ColorMode::Monochrome;
    if (terminalLook_ == look && !flushes) return;
    if (terminalLook_ && !flushes) {
        for (const LookChange& change : lookChanges_) {
            if (change.From == *terminalLook_ && change.To == look) {
                out += change.Bytes;
                terminalLook_ = look;
                lookCursesMissed_ = look;
                return;
            }
        }
    }
    RecordLookInCurses();
    UsePair(look.Pair);
    attr_t attributes = CursesAttributes(look) | static_cast<attr_t>(COLOR_PAIR(look.Pair));
    lookBytes_.clear();
    collectedLook = &lookBytes_;
    vid_puts(attributes, static_cast<short>(look.Pair), nullptr, CollectLookByte);
    collectedLook = nullptr;
    if (flushes) {
        Write(out);
        out.clear();
        FlushCurses();
    } else if (terminalLook_ && lookChanges_.size() < kKeptLookChanges) {
        lookChanges_.push_back({*terminalLook_, look, lookBytes_});
    }
    out += lookBytes_;
    terminalLook_ = look;
}

// curses records the look the terminal has; what it would send for it has been sent.
void TerminalRenderer::RecordLookInCurses() {
    if (!lookCursesMissed_) return;
    const CellLook look = *std::exchange(lookCursesMissed_, std::nullopt);
    UsePair(look.Pair);
    attr_t attributes = CursesAttributes(look) | static_cast<attr_t>(COLOR_PAIR(look.Pair));
    vid_puts(attributes, static_cast<short>(look.Pair), nullptr, [](int byte) { return byte; });
}

// The whole frame goes out: a terminal left in non-blocking mode by another program is
// waited for. A failing write means the terminal is gone; nothing more can reach it.
void TerminalRenderer::Write(std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = write(outputFd_, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd writable{outputFd_, POLLOUT, 0};
            if (poll(&writable, 1, -1) < 0 && errno != EINTR) return;
            continue;
        }
        if (n <= 0) return;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

bool TerminalRenderer::DrawThroughCurses(const TextScreen& screen) {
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
    int shownCells = ShownRows() * kScreenColumns;
    bool any = false;
    for (int index = 0; index < shownCells; ++index) {
        auto at = static_cast<std::size_t>(index);
        if (sentValid_ && cells[at] == sent_[at]) continue;
        PutCell(stdscr, index, cells[at]);
        any = true;
    }
    sent_ = cells;
    sentValid_ = true;
    sentChanges_ = screen.Changes();
    return any;
}

void TerminalRenderer::PutCell(WINDOW* window, int index, Cell cell) {
    // Runs of equal cells (blanks, borders, the bars) are common: the last cell's curses
    // character is kept.
    static struct {
        bool Valid = false;
        Cell Value = 0;
        bool Unicode = true;
        ColorMode Colors = ColorMode::Monochrome;
        int Pair = 0;
        cchar_t Curses{};
    } last;
    if (!last.Valid || last.Value != cell || last.Unicode != setup_.Unicode ||
        last.Colors != setup_.Colors) {
        const CellLook look = LookOf(CellAttribute(cell), setup_.Colors);
        last = {true,          cell,      setup_.Unicode,
                setup_.Colors, look.Pair, CursesCharacter(cell, look, setup_)};
    }
    UsePair(last.Pair);
    // The terminal's bottom-right cell reports ERR (the terminal would scroll), but the cell is
    // drawn; nothing to do about it.
    mvwadd_wch(window, index / kScreenColumns, index % kScreenColumns, &last.Curses);
}

void TerminalRenderer::UsePair(int pair) {
    if (pair <= 0 || pair >= PairCount(setup_.Colors) ||
        pairsMade_.test(static_cast<std::size_t>(pair))) {
        return;
    }
    PairColors colors = ColorsOfPair(pair, setup_.Colors);
    init_pair(static_cast<short>(pair), static_cast<short>(colors.Foreground),
              static_cast<short>(colors.Background));
    pairsMade_.set(static_cast<std::size_t>(pair));
}

bool TerminalRenderer::DrawCursor(const TextScreen& screen) {
    CursorState wanted = WantedCursor(screen);
    if (sentCursor_ && *sentCursor_ == wanted) return false;
    if (wanted.Visible && !setup_.CursorStyleFormat.empty() && sentBlock_ != wanted.Block) {
        blockToSend_ = wanted.Block;
    }
    if (!sentCursor_ || sentCursor_->Visible != wanted.Visible) curs_set(wanted.Visible ? 1 : 0);
    sentCursor_ = wanted;
    return true;
}

void TerminalRenderer::SendCursorShape(bool block) {
    CatchCursesUp();
    terminalLook_.reset();
    const char* sequence =
        tiparm(setup_.CursorStyleFormat.c_str(), block ? kSteadyBlock : kSteadyUnderline);
    if (sequence) send_(sequence);
    sentBlock_ = block;
}

void TerminalRenderer::DrawNotice() {
    CatchCursesUp();
    terminalLook_.reset();
    werase(stdscr);
    for (const NoticeLine& line : LayOutNotice(rows_, columns_)) {
        mvwaddnstr(stdscr, line.Row, line.Column, line.Text.c_str(),
                   static_cast<int>(line.Text.size()));
    }
    curs_set(0);
    clearok(curscr, TRUE);
    if (writer_) {
        parked_ = Place{};
        wmove(stdscr, parked_.Row, parked_.Column);
    }
    wnoutrefresh(stdscr);
    doupdate();
    noticeShown_ = true;
    // curses holds the notice now: it learns everything afresh.
    clearedSinceCursesLearned_ = true;
    sentValid_ = false;
    sentCursor_.reset();
    clearFirst_ = true;
}

}  // namespace console
