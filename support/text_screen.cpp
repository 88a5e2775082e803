// The text screen primitives over the console's cell buffer. Every access goes through the
// cell operations below, which leave cells outside the buffer alone; the routines above them
// keep the PC's layout, so a run of cells that reaches past column 80 goes on at column 1 of
// the next row.
#include "support/text_screen.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <optional>

#include "console/console.h"

namespace support {
namespace {

VideoState videoState;

std::uint8_t LowByte(int value) { return static_cast<std::uint8_t>(value & 0xFF); }

bool KeepsAttribute(std::int16_t attribute) { return LowByte(attribute) == kKeepAttribute; }

// The cell buffer, with the display detected the first time a routine reaches it.
console::TextScreen& Screen() {
    if (videoState.Segment == 0) VideoInit();
    return console::Current().Screen();
}

int CellAt(int row, int column) { return (row - 1) * Screen().Columns() + (column - 1); }

int CursorCell() {
    const console::TextScreen& screen = Screen();
    return CellAt(screen.CursorRow(), screen.CursorColumn());
}

// The attribute that written cells take: none for the keep value.
std::optional<std::uint8_t> WrittenAttribute(std::int16_t attribute) {
    if (KeepsAttribute(attribute)) return std::nullopt;
    return LowByte(attribute);
}

// Writes a character, and the attribute unless it is the keep value.
void PutCharacter(int cell, std::uint8_t character, std::int16_t attribute) {
    if (KeepsAttribute(attribute)) {
        CellWriteByte(cell, CellByte::Character, character);
    } else {
        CellWriteWord(cell, console::MakeCell(character, LowByte(attribute)));
    }
}

// The k in [0, n) for which every cell start + k lies in the buffer, for each start given.
struct CellRange {
    int Begin;
    int End;
};

CellRange InsideBuffer(int n, std::initializer_list<int> starts) {
    long long begin = 0;
    long long end = n;
    for (long long start : starts) {
        begin = std::max(begin, -start);
        end = std::min(end, console::kScreenCells - start);
    }
    return {static_cast<int>(begin), static_cast<int>(std::max(begin, end))};
}

// Calls visit(cell, i) for the i-th cell of the rectangle, row by row from the top. The row
// and column counts are bytes, as RegionCellCount counts them.
template <typename Visit>
void ForEachCell(std::int16_t top, std::int16_t left, std::int16_t bottom, std::int16_t right,
                 Visit visit) {
    const int rows = LowByte(bottom - top + 1);
    const int columns = LowByte(right - left + 1);
    const int rowLength = Screen().Columns();
    int rowStart = CellAt(top, left);
    int i = 0;
    for (int r = 0; r < rows; ++r, rowStart += rowLength) {
        for (int c = 0; c < columns; ++c) visit(rowStart + c, i++);
    }
}

// Whether element first + i exists in an array of `size` elements.
bool HasElement(std::size_t size, std::size_t first, int i) {
    return first <= size && static_cast<std::size_t>(i) < size - first;
}

void PaintFrom(int pageStart, std::int16_t top, std::int16_t left, std::int16_t bottom,
               std::int16_t right, std::int16_t attribute) {
    ForEachCell(top, left, bottom, right, [&](int cell, int) {
        CellWriteByte(pageStart + cell, CellByte::Attribute, LowByte(attribute));
    });
}

// The six characters of a frame style, in code page 437.
struct BoxCharacters {
    std::uint8_t Horizontal, Vertical, TopLeft, TopRight, BottomLeft, BottomRight;
};

constexpr std::array<BoxCharacters, 4> kBoxStyles{{
    {196, 179, 218, 191, 192, 217},  // 1: single line
    {205, 186, 201, 187, 200, 188},  // 2: double line
    {205, 179, 213, 184, 212, 190},  // 3: double across, single down
    {196, 186, 214, 183, 211, 189},  // 4: single across, double down
}};

BoxCharacters StyleCharacters(std::int16_t style) {
    if (style >= 1 && style <= static_cast<int>(kBoxStyles.size())) return kBoxStyles[style - 1];
    const std::uint8_t c = LowByte(style);
    return {c, c, c, c, c, c};
}

// One edge row of a frame: its corner, right - left - 1 fill characters, its other corner.
void BoxRow(int row, int left, int right, std::uint8_t first, std::uint8_t fill, std::uint8_t last,
            std::int16_t attribute) {
    PutCharacter(CellAt(row, left), first, attribute);
    for (int column = left + 1; column < right; ++column) {
        PutCharacter(CellAt(row, column), fill, attribute);
    }
    PutCharacter(CellAt(row, right), last, attribute);
}

}  // namespace

const VideoState& CurrentVideoState() { return videoState; }

void ResetVideoState() { videoState = VideoState{}; }

// A terminal has no adapter to probe: the console reports the colour (7) or monochrome (1)
// display it shows, and no access ever waits for a retrace.
void VideoInit() {
    if (videoState.AdapterCode != 0) return;
    const int code = console::Current().AdapterCode();
    const bool monochrome = code == 1 || code == 2;
    videoState.Segment = monochrome ? kMonochromeSegment : kColorSegment;
    videoState.AdapterCode = static_cast<std::int16_t>(code);
    videoState.RetracePort = 0;
}

std::int16_t AdapterCode() { return videoState.AdapterCode; }

std::uint8_t CellReadByte(int cell, CellByte part) {
    const console::Cell value = Screen().Read(cell);
    return part == CellByte::Character ? console::CellCharacter(value)
                                       : console::CellAttribute(value);
}

console::Cell CellReadWord(int cell) { return Screen().Read(cell); }

void CellWriteByte(int cell, CellByte part, std::uint8_t value) {
    console::TextScreen& screen = Screen();
    const console::Cell old = screen.Read(cell);
    screen.Write(cell, part == CellByte::Character
                           ? console::MakeCell(value, console::CellAttribute(old))
                           : console::MakeCell(console::CellCharacter(old), value));
}

void CellWriteWord(int cell, console::Cell value) { Screen().Write(cell, value); }

void CellCopy(int from, int to, int n, CopyOrder order) {
    console::TextScreen& screen = Screen();
    const CellRange range = InsideBuffer(n, {from, to});
    for (int step = 0; step < range.End - range.Begin; ++step) {
        const int k = order == CopyOrder::Ascending ? range.Begin + step : range.End - 1 - step;
        screen.Write(to + k, screen.Read(from + k));
    }
}

void CellFill(int first, console::Cell value, int n) {
    console::TextScreen& screen = Screen();
    const CellRange range = InsideBuffer(n, {first});
    for (int k = range.Begin; k < range.End; ++k) screen.Write(first + k, value);
}

void ScreenPrintLines(std::span<const console::String> lines, std::size_t first,
                      std::int16_t rowCount, std::int16_t firstChar, std::int16_t width,
                      std::int16_t attribute) {
    console::TextScreen& screen = Screen();
    const std::optional<std::uint8_t> look = WrittenAttribute(attribute);
    const int rows = LowByte(rowCount);
    const int rowLength = screen.Columns();
    int rowStart = CursorCell();
    if (width <= 0) return;
    // A row is the blanks before the line's first character (firstChar below 1), the line's
    // characters from firstChar on, and blanks after its end.
    const int before = std::clamp(1 - firstChar, 0, int{width});
    const std::size_t from = static_cast<std::size_t>(std::max<int>(firstChar, 1) - 1);
    for (int k = 0; k < rows && HasElement(lines.size(), first, k); ++k, rowStart += rowLength) {
        const std::string_view line = lines[first + static_cast<std::size_t>(k)];
        const std::string_view shown =
            from < line.size() ? line.substr(from, static_cast<std::size_t>(width - before))
                               : std::string_view();
        const int after = width - before - static_cast<int>(shown.size());
        screen.FillCharacters(rowStart, before, ' ', look);
        screen.WriteCharacters(rowStart + before, shown, look);
        screen.FillCharacters(rowStart + before + static_cast<int>(shown.size()), after, ' ', look);
    }
}

void ScreenPrint(std::string_view text, std::int16_t attribute) {
    const int start = CursorCell();
    Screen().WriteCharacters(start, text, WrittenAttribute(attribute));
}

std::int16_t RegionCellCount(std::int16_t top, std::int16_t left, std::int16_t bottom,
                             std::int16_t right) {
    const unsigned product = LowByte(bottom - top + 1) * LowByte(right - left + 1);
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(product));
}

void ScreenBox(std::int16_t top, std::int16_t left, std::int16_t bottom, std::int16_t right,
               std::int16_t style, std::int16_t attribute) {
    const BoxCharacters box = StyleCharacters(style);
    BoxRow(top, left, right, box.TopLeft, box.Horizontal, box.TopRight, attribute);
    for (int row = top + 1; row < bottom; ++row) {
        PutCharacter(CellAt(row, left), box.Vertical, attribute);
        PutCharacter(CellAt(row, right), box.Vertical, attribute);
    }
    BoxRow(bottom, left, right, box.BottomLeft, box.Horizontal, box.BottomRight, attribute);
}

void ScreenClear(std::int16_t top, std::int16_t left, std::int16_t bottom, std::int16_t right,
                 std::int16_t attribute) {
    ForEachCell(top, left, bottom, right,
                [&](int cell, int) { PutCharacter(cell, ' ', attribute); });
}

// The console's screen is display page 0 and the only page, so the active page starts at the
// first cell and ScreenPaint paints the same cells as ScreenPaintPageZero.
void ScreenPaint(std::int16_t top, std::int16_t left, std::int16_t bottom, std::int16_t right,
                 std::int16_t attribute) {
    constexpr int kActivePageStart = 0;
    PaintFrom(kActivePageStart, top, left, bottom, right, attribute);
}

void ScreenPaintPageZero(std::int16_t top, std::int16_t left, std::int16_t bottom,
                         std::int16_t right, std::int16_t attribute) {
    PaintFrom(0, top, left, bottom, right, attribute);
}

void ScreenSave(std::int16_t top, std::int16_t left, std::int16_t bottom, std::int16_t right,
                std::span<std::int16_t> buffer, std::size_t first) {
    ForEachCell(top, left, bottom, right, [&](int cell, int i) {
        if (!HasElement(buffer.size(), first, i)) return;
        buffer[first + static_cast<std::size_t>(i)] = static_cast<std::int16_t>(CellReadWord(cell));
    });
}

void ScreenRestore(std::int16_t top, std::int16_t left, std::int16_t bottom, std::int16_t right,
                   std::span<const std::int16_t> buffer, std::size_t first) {
    ForEachCell(top, left, bottom, right, [&](int cell, int i) {
        if (!HasElement(buffer.size(), first, i)) return;
        const std::int16_t value = buffer[first + static_cast<std::size_t>(i)];
        CellWriteWord(cell, static_cast<console::Cell>(value));
    });
}

std::int16_t JoinColor(std::int16_t foreground, std::int16_t background) {
    const int blink = (foreground & 16) != 0 ? 128 : 0;
    return static_cast<std::int16_t>((foreground & 15) + 16 * (background & 7) + blink);
}

void SplitColor(std::int16_t attribute, std::int16_t& foreground, std::int16_t& background) {
    const int blink = (attribute & 128) != 0 ? 16 : 0;
    foreground = static_cast<std::int16_t>((attribute & 15) + blink);
    background = static_cast<std::int16_t>((attribute & 112) / 16);
}

}  // namespace support
