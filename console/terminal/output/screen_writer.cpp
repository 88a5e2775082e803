// The screen writer: cursor motions chosen by their length, blank runs erased, rows moved by
// the terminal, cells sent as UTF-8 or through the line-drawing set.
#include "console/terminal/output/screen_writer.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

#include "console/charset/cp437.h"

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

std::size_t Utf8Length(char32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }

}  // namespace

void AppendUtf8(std::string& out, char32_t codePoint) {
    auto put = [&out](unsigned value) { out.push_back(static_cast<char>(value)); };
    auto c = static_cast<unsigned>(codePoint);
    switch (Utf8Length(codePoint)) {
        case 1:
            put(c);
            break;
        case 2:
            put(0xC0 | (c >> 6));
            put(0x80 | (c & 0x3F));
            break;
        case 3:
            put(0xE0 | (c >> 12));
            put(0x80 | ((c >> 6) & 0x3F));
            put(0x80 | (c & 0x3F));
            break;
        default:
            put(0xF0 | (c >> 18));
            put(0x80 | ((c >> 12) & 0x3F));
            put(0x80 | ((c >> 6) & 0x3F));
            put(0x80 | (c & 0x3F));
            break;
    }
}

ScreenWriter::ScreenWriter(TerminalControls controls, ColorMode colors, bool unicode)
    : controls_(std::move(controls)), colors_(colors), looks_(colors) {
    BuildGlyphs(unicode);
}

// Outside UTF-8 a glyph comes from the line-drawing set where the terminal draws it (acsc:
// pairs of a VT100 letter and the byte the terminal takes for it).
void ScreenWriter::BuildGlyphs(bool unicode) {
    std::array<char, 128> lineDrawing{};
    // In UTF-8 every glyph is itself: the line-drawing set is never entered or left.
    if (unicode) {
        controls_.EnterLineDrawing.clear();
        controls_.LeaveLineDrawing.clear();
    } else {
        const std::string& pairs = controls_.LineDrawingPairs;
        for (std::size_t at = 0; at + 1 < pairs.size(); at += 2) {
            auto letter = static_cast<unsigned char>(pairs[at]);
            if (letter < lineDrawing.size()) lineDrawing[letter] = pairs[at + 1];
        }
        if (controls_.EnterLineDrawing.empty() || controls_.LeaveLineDrawing.empty()) {
            lineDrawing.fill(0);
        }
    }
    for (int byte = 0; byte < 256; ++byte) {
        std::string bytes;
        Glyph& glyph = glyphs_[static_cast<std::size_t>(byte)];
        if (unicode) {
            AppendUtf8(bytes, Cp437DisplayCodePoint(static_cast<std::uint8_t>(byte)));
        } else {
            NarrowGlyph narrow = Cp437NarrowGlyph(static_cast<std::uint8_t>(byte));
            auto letter = static_cast<unsigned char>(narrow.LineDrawing);
            char inSet = letter != 0 && letter < lineDrawing.size() ? lineDrawing[letter] : 0;
            glyph.LineDrawing = inSet != 0;
            bytes.push_back(inSet != 0 ? inSet : narrow.Ascii);
        }
        glyph.Length = static_cast<std::uint8_t>(bytes.size());
        std::copy(bytes.begin(), bytes.end(), glyph.Bytes.begin());
    }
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
    return LinesCanMove() || RegionCanMove(shift);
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

void ScreenWriter::MoveRows(const RowShift& shift) {
    // The row that comes in is blank in the current background right across the terminal;
    // past the screen's 80 columns nothing would paint it again.
    if (terminalColumns_ > kScreenColumns && controls_.BackColorErase) SetLook(CellLook{});
    PrepareMove();
    bool lines = LinesCanMove();
    if (lines && (!RegionCanMove(shift) || LineMoveLength(shift) <= RegionMoveLength(shift))) {
        MoveByLines(shift);
    } else {
        MoveInRegion(shift);
    }
}

bool ScreenWriter::LinesCanMove() const {
    return !controls_.InsertLine.empty() && !controls_.DeleteLine.empty();
}

bool ScreenWriter::RegionCanMove(const RowShift& shift) const {
    const std::string& index = shift.Up ? controls_.ScrollForward : controls_.ScrollReverse;
    return !controls_.ScrollRegion.Empty() && !index.empty();
}

// Rows moved with line deletion and insertion. Rows below the band move too and come back:
// a row deleted above them is made up by a row inserted below the band. A band that ends at
// the terminal's last row needs only one of the two.
std::size_t ScreenWriter::LineMoveLength(const RowShift& shift) const {
    bool atBottom = shift.Bottom == terminalRows_ - 1;
    int deletion = shift.Up ? shift.Top : shift.Bottom;
    int insertion = shift.Up ? shift.Bottom : shift.Top;
    std::size_t length = 0;
    Place from = Cursor();
    if (shift.Up || !atBottom) {
        length += Cheapest(from, deletion, 0).Length + controls_.DeleteLine.size();
        from = {true, deletion, 0};
    }
    if (!shift.Up || !atBottom) {
        length += Cheapest(from, insertion, 0).Length + controls_.InsertLine.size();
    }
    return length;
}

void ScreenWriter::MoveByLines(const RowShift& shift) {
    bool atBottom = shift.Bottom == terminalRows_ - 1;
    int deletion = shift.Up ? shift.Top : shift.Bottom;
    int insertion = shift.Up ? shift.Bottom : shift.Top;
    if (shift.Up || !atBottom) {
        MoveTo(deletion, 0);
        out_ += controls_.DeleteLine;
    }
    if (!shift.Up || !atBottom) {
        MoveTo(insertion, 0);
        out_ += controls_.InsertLine;
    }
}

// Rows moved inside a scroll region: an index at its bottom row or a reverse index at its
// top, and the region back to the whole terminal. After it the cursor's place is unknown, so
// the incoming row needs an address: that counts too.
std::size_t ScreenWriter::RegionMoveLength(const RowShift& shift) const {
    const std::string& index = shift.Up ? controls_.ScrollForward : controls_.ScrollReverse;
    int at = shift.Up ? shift.Bottom : shift.Top;
    return controls_.ScrollRegion.Length(shift.Top, shift.Bottom) +
           controls_.CursorAddress.Length(at, 0) + index.size() +
           controls_.ScrollRegion.Length(0, terminalRows_ - 1) +
           controls_.CursorAddress.Length(IncomingRow(shift), 0);
}

void ScreenWriter::MoveInRegion(const RowShift& shift) {
    controls_.ScrollRegion.AppendTo(out_, shift.Top, shift.Bottom);
    controls_.CursorAddress.AppendTo(out_, shift.Up ? shift.Bottom : shift.Top, 0);
    out_ += shift.Up ? controls_.ScrollForward : controls_.ScrollReverse;
    controls_.ScrollRegion.AppendTo(out_, 0, terminalRows_ - 1);
    cursorKnown_ = false;
}

void ScreenWriter::WriteCells(const ShownRows& shown, const RowFlags& unknown,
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
bool ScreenWriter::LastCellUnsafe(const ShownRows& shown, const RowFlags& unknown,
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
        if (GapBytes(wanted, row, column, next) <= Cheapest(Cursor(), row, next).Length) {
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
        withErase += Cheapest({true, row, column}, row, next).Length;
        withBlanks += Cheapest({true, row, lastNeeded + 1}, row, next).Length;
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
    Motion motion = Cheapest(Cursor(), row, column);
    if (motion.How != Motion::Kind::None) {
        PrepareMove();
        Append(motion, row, column);
    }
    cursorKnown_ = true;
    cursorRow_ = row;
    cursorColumn_ = column;
}

// The shortest way from one place to another: an address, or from a known place a column or
// row address, a relative motion, a carriage return or home.
ScreenWriter::Motion ScreenWriter::Cheapest(Place from, int row, int column) const {
    using Kind = Motion::Kind;
    if (from.Known && from.Row == row && from.Column == column) return {};
    Motion best{Kind::Address, 0, controls_.CursorAddress.Length(row, column)};
    auto consider = [&best](Kind how, int count, std::size_t length, bool possible) {
        if (possible && length < best.Length) best = {how, count, length};
    };
    const TerminalControls& c = controls_;
    consider(Kind::Home, 0, c.CursorHome.size(), row == 0 && column == 0 && !c.CursorHome.empty());
    if (!from.Known) return best;
    if (row == from.Row) {
        consider(Kind::Column, column, c.ColumnAddress.Length(column), !c.ColumnAddress.Empty());
        int right = column - from.Column;
        consider(Kind::Right, right, c.CursorRight.Length(right),
                 right > 0 && !c.CursorRight.Empty());
        consider(Kind::Left, -right, c.CursorLeft.Length(-right),
                 right < 0 && !c.CursorLeft.Empty());
        consider(Kind::Return, 0, c.CarriageReturn.size(),
                 column == 0 && !c.CarriageReturn.empty());
    }
    if (column == from.Column) {
        consider(Kind::Row, row, c.RowAddress.Length(row), !c.RowAddress.Empty());
        int down = row - from.Row;
        consider(Kind::Down, down, c.CursorDown.Length(down), down > 0 && !c.CursorDown.Empty());
        consider(Kind::Up, -down, c.CursorUp.Length(-down), down < 0 && !c.CursorUp.Empty());
    }
    return best;
}

void ScreenWriter::Append(const Motion& motion, int row, int column) {
    using Kind = Motion::Kind;
    const TerminalControls& c = controls_;
    switch (motion.How) {
        case Kind::None:
            break;
        case Kind::Address:
            c.CursorAddress.AppendTo(out_, row, column);
            break;
        case Kind::Home:
            out_ += c.CursorHome;
            break;
        case Kind::Column:
            c.ColumnAddress.AppendTo(out_, motion.Count);
            break;
        case Kind::Right:
            c.CursorRight.AppendTo(out_, motion.Count);
            break;
        case Kind::Left:
            c.CursorLeft.AppendTo(out_, motion.Count);
            break;
        case Kind::Return:
            out_ += c.CarriageReturn;
            break;
        case Kind::Row:
            c.RowAddress.AppendTo(out_, motion.Count);
            break;
        case Kind::Down:
            c.CursorDown.AppendTo(out_, motion.Count);
            break;
        case Kind::Up:
            c.CursorUp.AppendTo(out_, motion.Count);
            break;
    }
}

}  // namespace console
