// The screen writer: cursor motions chosen by their length, blank runs erased, rows moved by
// the terminal, cells sent as UTF-8.
#include "console/screen_writer.h"

#include <utility>

#include "console/cp437.h"

namespace console {
namespace {

constexpr int kLastColumn = kScreenColumns - 1;

// A gap of unchanged cells longer than this is always skipped by moving the cursor: no motion
// costs more bytes than that.
constexpr int kLongestWorthWriting = 8;

}  // namespace

void AppendUtf8(std::string& out, char32_t codePoint) {
    auto put = [&out](unsigned value) { out.push_back(static_cast<char>(value)); };
    auto c = static_cast<unsigned>(codePoint);
    if (c < 0x80) {
        put(c);
    } else if (c < 0x800) {
        put(0xC0 | (c >> 6));
        put(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        put(0xE0 | (c >> 12));
        put(0x80 | ((c >> 6) & 0x3F));
        put(0x80 | (c & 0x3F));
    } else {
        put(0xF0 | (c >> 18));
        put(0x80 | ((c >> 12) & 0x3F));
        put(0x80 | ((c >> 6) & 0x3F));
        put(0x80 | (c & 0x3F));
    }
}

ScreenWriter::ScreenWriter(TerminalControls controls, ColorMode colors, LookSetter setLook)
    : controls_(std::move(controls)), colors_(colors), setLook_(std::move(setLook)) {
    for (int n = 0; n <= kScreenColumns; ++n) {
        auto at = static_cast<std::size_t>(n);
        columnAddress_[at] = FormatCapability(controls_.ColumnAddress, n);
        right_[at] = FormatCapability(controls_.CursorRight, n);
        left_[at] = FormatCapability(controls_.CursorLeft, n);
        erase_[at] = FormatCapability(controls_.EraseChars, n);
    }
    for (int n = 0; n <= kScreenRows; ++n) {
        auto at = static_cast<std::size_t>(n);
        rowAddress_[at] = FormatCapability(controls_.RowAddress, n);
        down_[at] = FormatCapability(controls_.CursorDown, n);
        up_[at] = FormatCapability(controls_.CursorUp, n);
    }
}

void ScreenWriter::SetTerminalSize(int rows, int columns) {
    terminalRows_ = rows;
    terminalColumns_ = columns;
}

bool ScreenWriter::CanPaint() const {
    return !controls_.CursorAddress.empty() && !controls_.ClearAll.empty();
}

bool ScreenWriter::CanMoveRows(const RowShift& shift) const {
    if (shift.Top < 0 || shift.Bottom >= terminalRows_ || shift.Top >= shift.Bottom) return false;
    return !LineBytes(shift).empty() || !RegionBytes(shift).empty();
}

void ScreenWriter::Begin(int row, int column) {
    out_.clear();
    cursorKnown_ = true;
    cursorRow_ = row;
    cursorColumn_ = column;
    look_.reset();
}

void ScreenWriter::ClearAll() {
    SetLook(CellLook{});
    // The scroll region goes back to the whole terminal too, whatever was there before.
    out_ += FormatCapability(controls_.ScrollRegion, 0, terminalRows_ - 1);
    out_ += controls_.ClearAll;
    cursorKnown_ = true;
    cursorRow_ = 0;
    cursorColumn_ = 0;
}

std::optional<Cell> ScreenWriter::ClearedCell() const {
    constexpr std::uint8_t kLightGreyOnBlack = 0x07;
    if (LookOf(kLightGreyOnBlack, colors_) != CellLook{}) return std::nullopt;
    return MakeCell(' ', kLightGreyOnBlack);
}

void ScreenWriter::MoveRows(const RowShift& shift) {
    // The row that comes in is blank in the current background right across the terminal;
    // past the screen's 80 columns nothing would paint it again.
    if (terminalColumns_ > kScreenColumns && controls_.BackColorErase) SetLook(CellLook{});
    PrepareMove();
    std::string lines = LineBytes(shift);
    std::string region = RegionBytes(shift);
    // After a scroll region the cursor's place is unknown: the incoming row needs an address.
    std::size_t regionCost =
        region.size() + FormatCapability(controls_.CursorAddress, IncomingRow(shift), 0).size();
    if (!lines.empty() && (region.empty() || lines.size() <= regionCost)) {
        out_ += lines;
        cursorKnown_ = true;
        cursorRow_ = LineMoveEnd(shift);
        cursorColumn_ = 0;
    } else {
        out_ += region;
        cursorKnown_ = false;
    }
}

// Rows moved with line deletion and insertion. Rows below the band move too and come back:
// a row deleted above them is made up by a row inserted below the band. A band that ends at
// the terminal's last row needs only one of the two.
std::string ScreenWriter::LineBytes(const RowShift& shift) const {
    if (controls_.InsertLine.empty() || controls_.DeleteLine.empty()) return {};
    bool atBottom = shift.Bottom == terminalRows_ - 1;
    int first = shift.Up ? shift.Top : shift.Bottom;   // where the deletion is
    int second = shift.Up ? shift.Bottom : shift.Top;  // where the insertion is
    std::string bytes;
    if (shift.Up || !atBottom) {
        bytes += MoveBytesFrom(cursorKnown_, cursorRow_, cursorColumn_, first, 0);
        bytes += controls_.DeleteLine;
    }
    if (!shift.Up || !atBottom) {
        bool fromDeletion = shift.Up || !atBottom;
        bytes += fromDeletion ? MoveBytesFrom(true, first, 0, second, 0)
                              : MoveBytesFrom(cursorKnown_, cursorRow_, cursorColumn_, second, 0);
        bytes += controls_.InsertLine;
    }
    return bytes;
}

int ScreenWriter::LineMoveEnd(const RowShift& shift) const {
    bool atBottom = shift.Bottom == terminalRows_ - 1;
    if (shift.Up) return atBottom ? shift.Top : shift.Bottom;
    return shift.Top;
}

// Rows moved inside a scroll region: an index at its bottom row or a reverse index at its
// top, and the region back to the whole terminal.
std::string ScreenWriter::RegionBytes(const RowShift& shift) const {
    const std::string& index = shift.Up ? controls_.ScrollForward : controls_.ScrollReverse;
    if (controls_.ScrollRegion.empty() || controls_.CursorAddress.empty() || index.empty()) {
        return {};
    }
    std::string bytes = FormatCapability(controls_.ScrollRegion, shift.Top, shift.Bottom);
    bytes += FormatCapability(controls_.CursorAddress, shift.Up ? shift.Bottom : shift.Top, 0);
    bytes += index;
    bytes += FormatCapability(controls_.ScrollRegion, 0, terminalRows_ - 1);
    return bytes;
}

bool ScreenWriter::WriteCells(const ScreenCells& shown, const RowFlags& unknown,
                              const ScreenCells& wanted, int rows, int firstRow) {
    if (LastCellUnsafe(shown, unknown, wanted, rows)) return false;
    if (firstRow >= 0 && firstRow < rows) {
        WriteRow(shown, unknown[static_cast<std::size_t>(firstRow)], wanted, firstRow);
    }
    for (int row = 0; row < rows; ++row) {
        if (row != firstRow) WriteRow(shown, unknown[static_cast<std::size_t>(row)], wanted, row);
    }
    return true;
}

// A terminal that wraps at once after its last column (am without xenl) scrolls when its
// bottom-right cell is written.
bool ScreenWriter::LastCellUnsafe(const ScreenCells& shown, const RowFlags& unknown,
                                  const ScreenCells& wanted, int rows) const {
    if (!controls_.AutoMargins || controls_.PendingWrap) return false;
    if (rows != terminalRows_ || terminalColumns_ != kScreenColumns) return false;
    auto last = static_cast<std::size_t>(rows * kScreenColumns - 1);
    return unknown[static_cast<std::size_t>(rows - 1)] || shown[last] != wanted[last];
}

void ScreenWriter::WriteRow(const ScreenCells& shown, bool unknown, const ScreenCells& wanted,
                            int row) {
    std::array<bool, kScreenColumns> needed{};
    int first = kScreenColumns;
    for (int column = kLastColumn; column >= 0; --column) {
        auto at = static_cast<std::size_t>(row * kScreenColumns + column);
        needed[static_cast<std::size_t>(column)] = unknown || shown[at] != wanted[at];
        if (needed[static_cast<std::size_t>(column)]) first = column;
    }
    int column = first;
    if (column < kScreenColumns) MoveTo(row, column);
    while (column < kScreenColumns) {
        if (needed[static_cast<std::size_t>(column)]) {
            Cell cell = wanted[static_cast<std::size_t>(row * kScreenColumns + column)];
            if (!EraseRun(wanted, needed, row, column)) WriteCell(cell, row, column++);
            continue;
        }
        int next = column;
        while (next < kScreenColumns && !needed[static_cast<std::size_t>(next)]) ++next;
        if (next == kScreenColumns) break;
        // Unchanged cells are sent again where that is shorter than moving over them.
        if (GapBytes(wanted, row, column, next) <= MoveBytes(row, next).size()) {
            while (column < next) {
                WriteCell(wanted[static_cast<std::size_t>(row * kScreenColumns + column)], row,
                          column);
                ++column;
            }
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
    const std::string& erase = erase_[static_cast<std::size_t>(count)];
    if (erase.empty()) return false;
    std::size_t withErase = erase.size();
    std::size_t withBlanks = static_cast<std::size_t>(count);
    if (next < kScreenColumns) {
        withErase += MoveBytesFrom(true, row, column, row, next).size();
        withBlanks += MoveBytesFrom(true, row, lastNeeded + 1, row, next).size();
    }
    if (withErase >= withBlanks) return false;
    SetLook(LookOf(CellAttribute(blank), colors_));
    out_ += erase;
    if (next < kScreenColumns) MoveTo(row, next);
    column = next;
    return true;
}

// Bytes for sending the unchanged cells [from, to) again; more than any motion when they
// would need an attribute change or are too many.
std::size_t ScreenWriter::GapBytes(const ScreenCells& wanted, int row, int from, int to) const {
    constexpr std::size_t kTooMany = 1000;
    if (!cursorKnown_ || to - from > kLongestWorthWriting) return kTooMany;
    std::size_t bytes = 0;
    for (int c = from; c < to; ++c) {
        Cell cell = wanted[static_cast<std::size_t>(row * kScreenColumns + c)];
        if (!look_ || LookOf(CellAttribute(cell), colors_) != *look_) return kTooMany;
        std::string glyph;
        AppendUtf8(glyph, Cp437DisplayCodePoint(CellCharacter(cell)));
        bytes += glyph.size();
    }
    return bytes;
}

void ScreenWriter::WriteCell(Cell cell, int row, int column) {
    SetLook(LookOf(CellAttribute(cell), colors_));
    AppendUtf8(out_, Cp437DisplayCodePoint(CellCharacter(cell)));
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
    setLook_(out_, look);
    look_ = look;
}

// Terminals without msgr may not move the cursor while attributes are on.
void ScreenWriter::PrepareMove() {
    if (!controls_.MoveInAttributes && look_ != std::optional<CellLook>(CellLook{})) {
        SetLook(CellLook{});
    }
}

void ScreenWriter::MoveTo(int row, int column) {
    std::string bytes = MoveBytes(row, column);
    if (!bytes.empty()) PrepareMove();
    out_ += bytes;
    cursorKnown_ = true;
    cursorRow_ = row;
    cursorColumn_ = column;
}

std::string ScreenWriter::MoveBytes(int row, int column) const {
    return MoveBytesFrom(cursorKnown_, cursorRow_, cursorColumn_, row, column);
}

// The shortest way from one place to another: an address, or from a known place a column or
// row address, a relative motion, a carriage return or home.
std::string ScreenWriter::MoveBytesFrom(bool known, int fromRow, int fromColumn, int row,
                                        int column) const {
    if (known && fromRow == row && fromColumn == column) return {};
    std::string best = FormatCapability(controls_.CursorAddress, row, column);
    auto consider = [&best](const std::string& bytes) {
        if (!bytes.empty() && (best.empty() || bytes.size() < best.size())) best = bytes;
    };
    auto entry = [](const auto& table, int n) -> const std::string& {
        static const std::string kNone;
        return n >= 0 && static_cast<std::size_t>(n) < table.size()
                   ? table[static_cast<std::size_t>(n)]
                   : kNone;
    };
    if (row == 0 && column == 0) consider(controls_.CursorHome);
    if (!known) return best;
    if (row == fromRow) {
        consider(entry(columnAddress_, column));
        if (column > fromColumn) consider(entry(right_, column - fromColumn));
        if (column < fromColumn) consider(entry(left_, fromColumn - column));
        if (column == 0) consider(controls_.CarriageReturn);
    }
    if (column == fromColumn) {
        consider(entry(rowAddress_, row));
        if (row > fromRow) consider(entry(down_, row - fromRow));
        if (row < fromRow) consider(entry(up_, fromRow - row));
    }
    return best;
}

std::string ScreenWriter::Take() { return std::exchange(out_, std::string()); }

}  // namespace console
