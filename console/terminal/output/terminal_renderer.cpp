// The renderer: the changed-cell diff, the frame written in one piece, the cursor and the
// notice.
#include "console/terminal/output/terminal_renderer.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "console/charset/cp437.h"
#include "console/terminal/output/terminal_notice.h"
#include "console/terminal/output/terminal_writer.h"

namespace console {
namespace {

// Parameters of the cursor-style sequence (DECSCUSR).
constexpr int kSteadyBlock = 2;
constexpr int kSteadyUnderline = 4;

}  // namespace

TerminalRenderer::TerminalRenderer(RendererSetup setup, TerminalControls controls, int outputFd)
    : setup_(std::move(setup)),
      outputFd_(outputFd),
      writer_(std::move(controls), setup_.Colors, setup_.Unicode) {
    writer_.SetTerminalSize(rows_, columns_);
}

void TerminalRenderer::SetTerminalSize(int rows, int columns) {
    if (rows == rows_ && columns == columns_) return;
    rows_ = rows;
    columns_ = columns;
    writer_.SetTerminalSize(rows, columns);
    Invalidate();
}

void TerminalRenderer::Invalidate() {
    sentValid_ = false;
    sentCursor_.reset();
    sentBlock_.reset();
    noticeShown_ = false;
    writer_.Forget();
}

bool TerminalRenderer::Draw(const TextScreen& screen) {
    frame_.clear();
    if (TerminalTooSmall(rows_, columns_)) {
        if (!noticeShown_) ComposeNotice();
    } else {
        CursorState cursor = WantedCursor(screen);
        bool cellsChanged = !sentValid_ || screen.Changes() != sentChanges_;
        bool cellsDiffer = cellsChanged && ShownCellsDiffer(screen);
        if (cellsDiffer) OpenUpdate();
        bool wasVisible = sentCursor_ && sentCursor_->Visible;
        // The cursor is hidden before the cells change and shown once it is in its place.
        if (!cursor.Visible && (wasVisible || !sentCursor_)) frame_ += setup_.HideCursor;
        if (cellsDiffer) {
            ComposeCells(screen);
        } else if (cellsChanged) {
            // Changes only below the terminal's last row, or changes undone again.
            sent_ = screen.Cells();
            sentChanges_ = screen.Changes();
        }
        // Writing cells moves the terminal's cursor: a visible one is put back in its place.
        if (cellsDiffer || !sentCursor_ || *sentCursor_ != cursor) ComposeCursor(cursor);
    }
    if (frame_.empty()) return false;
    Send();
    return true;
}

int TerminalRenderer::ShownRows() const { return std::min(rows_, kScreenRows); }

// Whether a cell on the terminal's rows differs from what it shows.
bool TerminalRenderer::ShownCellsDiffer(const TextScreen& screen) const {
    if (!sentValid_) return true;
    auto shown = static_cast<std::size_t>(ShownRows() * kScreenColumns);
    return std::memcmp(screen.Cells().data(), sent_.data(), shown * sizeof(Cell)) != 0;
}

TerminalRenderer::CursorState TerminalRenderer::WantedCursor(const TextScreen& screen) const {
    int row = screen.CursorRow() - 1;
    // Insert mode's tall cursor is a block, overwrite mode's short one an underline.
    return {screen.CursorVisible() && row < rows_, row, screen.CursorColumn() - 1,
            screen.Shape().EndLine - screen.Shape().StartLine >= 4};
}

// The whole screen after a clear, or what changed, with a band of rows that moved by one moved
// by the terminal.
void TerminalRenderer::ComposeCells(const TextScreen& screen) {
    const ScreenCells& cells = screen.Cells();
    int rows = ShownRows();
    // What each terminal row shows: its row of the last frame, or after a move the row that
    // moved there, or after a clear a blank row.
    ScreenWriter::RowCells shown{};
    auto sentRow = [this](int row) { return sent_.data() + row * kScreenColumns; };
    for (int row = 0; row < kScreenRows; ++row) shown[static_cast<std::size_t>(row)] = sentRow(row);
    ScreenWriter::RowFlags unknown{};
    std::optional<RowShift> shift;
    int firstRow = 0;
    writer_.Begin();
    if (!sentValid_) {
        bool inOwnColors = writer_.ClearAll();
        if (auto blank = writer_.ClearedCell(); blank && inOwnColors) {
            blankRow_.fill(*blank);
            shown.fill(blankRow_.data());
        } else {
            unknown.fill(true);
        }
    } else if ((shift = FindRowShift(sent_, cells, rows)) && writer_.CanMoveRows(*shift)) {
        writer_.MoveRows(*shift);
        for (int row = shift->Top; row <= shift->Bottom; ++row) {
            shown[static_cast<std::size_t>(row)] = sentRow(SourceRow(*shift, row));
        }
        firstRow = IncomingRow(*shift);
        unknown[static_cast<std::size_t>(firstRow)] = true;
    }
    writer_.WriteCells(shown, unknown, cells, rows, firstRow);
    frame_ += writer_.Composed();
    sent_ = cells;
    sentValid_ = true;
    sentChanges_ = screen.Changes();
}

// A visible cursor goes where the console's is, in its shape; a hidden one stays wherever the
// cells left it, or on a terminal that cannot hide it, in its parking place.
void TerminalRenderer::ComposeCursor(const CursorState& cursor) {
    bool wasVisible = sentCursor_ && sentCursor_->Visible;
    if (!cursor.Visible) ParkCursor();
    if (cursor.Visible) {
        writer_.Begin();
        writer_.MoveTo(cursor.Row, cursor.Column);
        frame_ += writer_.Composed();
        if (!wasVisible) frame_ += setup_.ShowCursor;
        if (!setup_.CursorStyleFormat.empty() && sentBlock_ != cursor.Block) {
            frame_ += FormatCapability(setup_.CursorStyleFormat,
                                       cursor.Block ? kSteadyBlock : kSteadyUnderline);
            sentBlock_ = cursor.Block;
        }
    }
    sentCursor_ = cursor;
}

// A cursor that cannot be hidden (no civis) would wander over the screen with the cells
// written: it waits in the terminal's bottom-right corner, outside the text, in every frame.
void TerminalRenderer::ParkCursor() {
    if (!setup_.HideCursor.empty()) return;
    writer_.Begin();
    writer_.MoveTo(rows_ - 1, columns_ - 1);
    frame_ += writer_.Composed();
}

// The notice on a blank screen in the terminal's own colours (whatever the last frame left
// on), the cursor hidden.
void TerminalRenderer::ComposeNotice() {
    writer_.Begin();
    writer_.ClearAll(true);
    // Where the last column wraps at once the notice keeps out of it, lest it scroll away.
    int width = writer_.LastColumnScrolls() ? columns_ - 1 : columns_;
    for (const NoticeLine& line : LayOutNotice(rows_, columns_, width)) {
        writer_.WritePlainText(line.Row, line.Column, line.Text);
    }
    frame_ += setup_.HideCursor;
    frame_ += writer_.Composed();
    ParkCursor();
    noticeShown_ = true;
    // The screen behind the notice is painted afresh once the terminal is large enough.
    sentValid_ = false;
    sentCursor_.reset();
}

// A frame that changes cells opens its update before it is made, in a write of its own: the
// terminal's side of the pseudo-terminal is woken while the frame is composed, and the key's
// screen settles 5 to 10% sooner (measured on PgDn with 699 and 5,000 lines, Down and PgUp with
// 699). A frame with nothing to send opens nothing.
void TerminalRenderer::OpenUpdate() {
    if (!setup_.PrivateModes) return;
    Write(kUpdateBegins);
    updateOpen_ = true;
}

// The frame goes out in one write, held together as one update where the terminal knows the
// mode.
void TerminalRenderer::Send() {
    if (setup_.PrivateModes) {
        if (!std::exchange(updateOpen_, false)) frame_.insert(0, kUpdateBegins);
        frame_ += kUpdateEnds;
    }
    Write(frame_);
}

// A frame that did not go out whole (an ending signal came while the terminal took nothing)
// leaves the terminal's screen unknown: the next frame paints everything.
void TerminalRenderer::Write(std::string_view bytes) {
    if (WriteToTerminal(outputFd_, bytes) != WriteEnd::Done) Invalidate();
}

}  // namespace console
