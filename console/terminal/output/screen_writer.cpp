// The screen writer: the cells of a frame, blank runs erased, the bottom-right cell of a
// terminal that would scroll, and the terminal's cursor, look and character set kept.
#include "console/terminal/output/screen_writer.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

#include "console/charset/cp437.h"
#include "console/terminal/output/row_moves.h"

namespace console {
namespace {

constexpr int kLastColumn = kScreenColumns - 1;

// Room for a whole screen of frame, so that composing one does not reallocate.
constexpr std::size_t kFrameBytes = 8192;

// A blank run shorter than this is sent as blanks: an erasure and the motion after it cost
// more.
constexpr int kShortestErased = 4;

// A gap of unchanged cells longer than this is always skipped by moving the cursor: no motion
// costs more bytes than that.
constexpr int kLongestWorthWriting = 8;

}  // namespace

ScreenWriter::ScreenWriter(TerminalControls controls, ColorMode colors, bool unicode)
    : controls_(std::move(controls)), colors_(colors), looks_(colors) {
    glyphs_ = BuildGlyphs(controls_, unicode);
}

// Neighbouring cells mostly share their attribute: the last one's look is kept.
CellLook ScreenWriter::LookOfAttribute(std::uint8_t attribute) {
    if (attribute != lastAttribute_ || !lastLook_) {
        lastAttribute_ = attribute;
        lastLook_ = LookOf(attribute, colors_);
    }
    return *lastLook_;
}

void ScreenWriter::SetTerminalSize(int rows, int columns) {
    terminalRows_ = rows;
    terminalColumns_ = columns;
}

bool ScreenWriter::CanPaint() const {
    return !controls_.CursorAddress.Empty() && !controls_.ClearAll.empty();
}

bool ScreenWriter::CanMoveRows(const RowShift& shift) const {
    if (shift.Top < 0 || shift.Bottom >= terminalRows_ || shift.Top >= shift.Bottom) return false;
    return CanMoveByLines(controls_) || CanMoveInRegion(controls_, shift);
}

void ScreenWriter::Begin() {
    out_.clear();
    if (out_.capacity() < kFrameBytes) out_.reserve(kFrameBytes);
}

void ScreenWriter::Forget() {
    cursorKnown_ = false;
    look_.reset();
    lookAttribute_.reset();
    characterSet_ = CharacterSet::Unknown;
}

bool ScreenWriter::ClearAll(bool ownColors) {
    // With back-colour erase the terminal clears to the background that is on. That is left as
    // it is where the screen covers the whole terminal, for every cell is written after it;
    // a larger terminal has cells outside the screen, which must come out in its own colours.
    bool larger = terminalRows_ > kScreenRows || terminalColumns_ > kScreenColumns;
    bool inOwnColors =
        ownColors || larger || !controls_.BackColorErase || colors_ == ColorMode::Monochrome;
    if (inOwnColors) SetLook(CellLook{});
    // The scroll region goes back to the whole terminal too, whatever was there before.
    controls_.ScrollRegion.AppendTo(out_, 0, terminalRows_ - 1);
    out_ += controls_.ClearAll;
    cursorKnown_ = true;
    cursorRow_ = 0;
    cursorColumn_ = 0;
    return inOwnColors;
}

std::optional<Cell> ScreenWriter::ClearedCell() const {
    constexpr std::uint8_t kLightGreyOnBlack = 0x07;
    if (LookOf(kLightGreyOnBlack, colors_) != CellLook{}) return std::nullopt;
    return MakeCell(' ', kLightGreyOnBlack);
}

// Of the moves the terminal has, the one of fewer bytes; by lines where both cost the same.
void ScreenWriter::MoveRows(const RowShift& shift) {
    // The row that comes in is blank in the current background right across the terminal;
    // past the screen's 80 columns nothing would paint it again.
    if (terminalColumns_ > kScreenColumns && controls_.BackColorErase) SetLook(CellLook{});
    PrepareMove();
    const int incoming = IncomingRow(shift);
    std::optional<RowMove> chosen;
    std::size_t chosenLength = 0;
    auto consider = [&](bool possible, const RowMove& move) {
        if (!possible) return;
        std::size_t length = RowMoveLength(controls_, move, Cursor(), incoming);
        if (!chosen || length < chosenLength) {
            chosen = move;
            chosenLength = length;
        }
    };
    consider(CanMoveByLines(controls_), MoveByLines(controls_, shift, terminalRows_));
    consider(CanMoveInRegion(controls_, shift), MoveInRegion(controls_, shift, terminalRows_));
    CursorPlace after = AppendRowMove(out_, controls_, *chosen, Cursor());
    cursorKnown_ = after.Known;
    cursorRow_ = after.Row;
    cursorColumn_ = after.Column;
}

void ScreenWriter::WriteCells(const RowCells& shown, const RowFlags& unknown,
                              const ScreenCells& wanted, int rows, int firstRow) {
    const bool lastByInsertion = LastCellUnsafe(shown, unknown, wanted, rows);
    if (firstRow >= 0 && firstRow < rows) {
        auto at = static_cast<std::size_t>(firstRow);
        WriteRow(shown[at], unknown[at], wanted, firstRow, lastByInsertion && firstRow == rows - 1);
    }
    for (int row = 0; row < rows; ++row) {
        auto at = static_cast<std::size_t>(row);
        if (row != firstRow)
            WriteRow(shown[at], unknown[at], wanted, row, lastByInsertion && row == rows - 1);
    }
    if (lastByInsertion) WriteLastCellByInsertion(wanted, rows - 1);
}

// The bottom-right cell of a terminal that would scroll when it is written: the last cell is
// written one column early and pushed into its place by the cell before it, inserted in front.
// A terminal that cannot insert keeps whatever its last cell showed.
void ScreenWriter::WriteLastCellByInsertion(const ScreenCells& wanted, int row) {
    if (!CanInsert()) return;
    auto at = [row](int column) { return static_cast<std::size_t>(row * kScreenColumns + column); };
    MoveTo(row, kLastColumn - 1);
    WriteCell(wanted[at(kLastColumn)], row, kLastColumn - 1);
    MoveTo(row, kLastColumn - 1);
    if (!controls_.InsertCharacter.empty()) {
        out_ += controls_.InsertCharacter;
        WriteCell(wanted[at(kLastColumn - 1)], row, kLastColumn - 1);
    } else {
        out_ += controls_.EnterInsert;
        WriteCell(wanted[at(kLastColumn - 1)], row, kLastColumn - 1);
        out_ += controls_.LeaveInsert;
    }
}

bool ScreenWriter::CanInsert() const {
    return !controls_.InsertCharacter.empty() ||
           (!controls_.EnterInsert.empty() && !controls_.LeaveInsert.empty());
}

// A terminal that wraps at once after its last column (am without xenl) scrolls when its
// bottom-right cell is written.
bool ScreenWriter::LastCellUnsafe(const RowCells& shown, const RowFlags& unknown,
                                  const ScreenCells& wanted, int rows) const {
    if (!LastColumnScrolls()) return false;
    if (rows != terminalRows_ || terminalColumns_ != kScreenColumns) return false;
    auto last = static_cast<std::size_t>(rows * kScreenColumns - 1);
    auto lastRow = static_cast<std::size_t>(rows - 1);
    return unknown[lastRow] || shown[lastRow][kLastColumn] != wanted[last];
}

void ScreenWriter::WriteRow(const Cell* shown, bool unknown, const ScreenCells& wanted, int row,
                            bool lastLeftOut) {
    auto at = [row](int column) { return static_cast<std::size_t>(row * kScreenColumns + column); };
    if (!unknown && std::memcmp(shown, &wanted[at(0)], kScreenColumns * sizeof(Cell)) == 0) {
        return;
    }
    std::array<bool, kScreenColumns> needed{};
    int column = kScreenColumns;
    for (int c = kLastColumn; c >= 0; --c) {
        needed[static_cast<std::size_t>(c)] =
            (unknown || shown[c] != wanted[at(c)]) && !(lastLeftOut && c == kLastColumn);
        if (needed[static_cast<std::size_t>(c)]) column = c;
    }
    if (column < kScreenColumns) MoveTo(row, column);
    while (column < kScreenColumns) {
        if (needed[static_cast<std::size_t>(column)]) {
            if (!EraseRun(wanted, needed, row, column)) {
                WriteCell(wanted[at(column)], row, column);
                ++column;
            }
            continue;
        }
        int next = column;
        while (next < kScreenColumns && !needed[static_cast<std::size_t>(next)]) ++next;
        if (next == kScreenColumns) break;
        // Unchanged cells are sent again where that is shorter than moving over them.
        if (GapBytes(wanted, row, column, next) <=
            CheapestMotion(controls_, Cursor(), row, next).Length) {
            for (; column < next; ++column) WriteCell(wanted[at(column)], row, column);
        } else {
            MoveTo(row, next);
            column = next;
        }
    }
}

// Erases a run of equal blanks from `column` on instead of sending them, where that is
// shorter; `column` moves past the run. False, with nothing sent, where it is not shorter.
bool ScreenWriter::EraseRun(const ScreenCells& wanted,
                            const std::array<bool, kScreenColumns>& needed, int row, int& column) {
    auto cellAt = [&](int c) { return wanted[static_cast<std::size_t>(row * kScreenColumns + c)]; };
    Cell blank = cellAt(column);
    if (!Clearable(blank)) return false;
    int end = column;
    while (end < kLastColumn && cellAt(end + 1) == blank) ++end;
    if (end - column + 1 < kShortestErased && end < kLastColumn) return false;
    int lastNeeded = column;
    for (int c = column; c <= end; ++c) {
        if (needed[static_cast<std::size_t>(c)]) lastNeeded = c;
    }
    int next = lastNeeded + 1;
    while (next < kScreenColumns && !needed[static_cast<std::size_t>(next)]) ++next;
    // Past the screen's 80 columns a clear to the end of the row would colour the terminal.
    if (end == kLastColumn && next == kScreenColumns && !controls_.ClearToEnd.empty() &&
        terminalColumns_ == kScreenColumns) {
        SetLook(LookOf(CellAttribute(blank), colors_));
        out_ += controls_.ClearToEnd;
        column = kScreenColumns;
        return true;
    }
    int count = lastNeeded - column + 1;
    if (controls_.EraseChars.Empty()) return false;
    std::size_t withErase = controls_.EraseChars.Length(count);
    auto withBlanks = static_cast<std::size_t>(count);
    if (next < kScreenColumns) {
        withErase += CheapestMotion(controls_, {true, row, column}, row, next).Length;
        withBlanks += CheapestMotion(controls_, {true, row, lastNeeded + 1}, row, next).Length;
    }
    if (withErase >= withBlanks) return false;
    SetLook(LookOf(CellAttribute(blank), colors_));
    controls_.EraseChars.AppendTo(out_, count);
    if (next < kScreenColumns) MoveTo(row, next);
    column = next;
    return true;
}

// Bytes for sending the unchanged cells [from, to) again; more than any motion when they
// would need an attribute change or are too many.
std::size_t ScreenWriter::GapBytes(const ScreenCells& wanted, int row, int from, int to) {
    constexpr std::size_t kTooMany = std::numeric_limits<std::size_t>::max();
    if (!cursorKnown_ || !look_ || to - from > kLongestWorthWriting) return kTooMany;
    std::size_t bytes = 0;
    for (int c = from; c < to; ++c) {
        Cell cell = wanted[static_cast<std::size_t>(row * kScreenColumns + c)];
        if (LookOfAttribute(CellAttribute(cell)) != *look_) return kTooMany;
        const Glyph& glyph = glyphs_[CellCharacter(cell)];
        if (characterSet_ !=
            (glyph.LineDrawing ? CharacterSet::LineDrawing : CharacterSet::Normal)) {
            return kTooMany;
        }
        bytes += glyph.Length;
    }
    return bytes;
}

void ScreenWriter::WriteCell(Cell cell, int row, int column) {
    const std::uint8_t attribute = CellAttribute(cell);
    if (lookAttribute_ != attribute) {
        SetLook(LookOfAttribute(attribute));
        lookAttribute_ = attribute;
    }
    const Glyph& glyph = glyphs_[CellCharacter(cell)];
    UseLineDrawing(glyph.LineDrawing);
    if (glyph.Length == 1) {
        out_.push_back(glyph.Bytes[0]);
    } else {
        out_.append(glyph.Bytes.data(), glyph.Length);
    }
    cursorRow_ = row;
    cursorColumn_ = column + 1;
    // In the terminal's last column the cursor waits for the next character (or has wrapped
    // to the next row already): only an address puts it anywhere after that.
    if (cursorColumn_ >= terminalColumns_) cursorKnown_ = false;
}

// Blanks that an erasure makes: no reverse video (which would show), and in colour only
// where erased cells take the current background.
bool ScreenWriter::Clearable(Cell cell) const {
    if (Cp437DisplayCodePoint(CellCharacter(cell)) != U' ') return false;
    CellLook look = LookOf(CellAttribute(cell), colors_);
    if (look.Reverse) return false;
    return colors_ == ColorMode::Monochrome || controls_.BackColorErase;
}

void ScreenWriter::SetLook(const CellLook& look) {
    if (look_ && *look_ == look) return;
    if (looks_.Change(out_, look_, look)) characterSet_ = CharacterSet::Unknown;
    look_ = look;
    lookAttribute_.reset();
}

void ScreenWriter::UseLineDrawing(bool on) {
    const CharacterSet wanted = on ? CharacterSet::LineDrawing : CharacterSet::Normal;
    if (characterSet_ == wanted) return;
    // In UTF-8, or on a terminal without a line-drawing set, both controls are empty.
    out_ += on ? controls_.EnterLineDrawing : controls_.LeaveLineDrawing;
    characterSet_ = wanted;
}

void ScreenWriter::WritePlainText(int row, int column, std::string_view text) {
    MoveTo(row, column);
    SetLook(CellLook{});
    UseLineDrawing(false);
    out_ += text;
    cursorColumn_ = column + static_cast<int>(text.size());
    if (cursorColumn_ >= terminalColumns_) cursorKnown_ = false;
}

// Terminals without msgr may not move the cursor while attributes are on.
void ScreenWriter::PrepareMove() {
    if (!controls_.MoveInAttributes && look_ != std::optional<CellLook>(CellLook{})) {
        SetLook(CellLook{});
    }
}

void ScreenWriter::MoveTo(int row, int column) {
    CursorMotion motion = CheapestMotion(controls_, Cursor(), row, column);
    if (motion.How != CursorMotion::Kind::None) {
        PrepareMove();
        AppendMotion(out_, controls_, motion, row, column);
    }
    cursorKnown_ = true;
    cursorRow_ = row;
    cursorColumn_ = column;
}

}  // namespace console
