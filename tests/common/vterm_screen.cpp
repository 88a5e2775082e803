// libvterm behind a small cell-reading interface.
#include "tests/common/vterm_screen.h"

#include <cstdio>
#include <stdexcept>

namespace testing_support {
namespace {

// Runs a program's output through a libvterm terminal and reads the result back as plain cells,
// text and key bytes. Output goes in through Feed; libvterm updates its screen and calls
// OnTermProp for changed properties and OnOutput for bytes the terminal itself sends. Cell does
// the reading of the screen, and Text, ColourRuns, ScreenContains and Dump build on it. Rows and
// columns count from 1 here but from 0 in libvterm, so Cell and CursorPosition shift them by one.
TermColour FromVterm(const VTermColor& colour, bool foreground) {
    TermColour result;
    result.Default =
        foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour);
    // Returning here leaves Index at -1 for a default colour, so two default colours compare equal
    // whatever value libvterm keeps beside the default flag.
    if (result.Default) return result;
    result.Index = VTERM_COLOR_IS_INDEXED(&colour) ? colour.indexed.idx : -2;
    return result;
}

}  // namespace

std::string TermColour::Describe() const {
    if (Default) return "default";
    if (Index == -2) return "rgb";
    return std::to_string(Index);
}

// The lead byte holds the highest bits and each byte after it six more. U+2550 takes the third
// branch and gives E2 95 90.
std::string EncodeUtf8(char32_t c) {
    std::string out;
    auto put = [&out](unsigned value) { out.push_back(static_cast<char>(value)); };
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
    return out;
}

VtermScreen::VtermScreen(int rows, int columns, bool alternateScreen)
    : vt_(vterm_new(rows, columns), &vterm_free), rows_(rows), columns_(columns) {
    if (!vt_) throw std::runtime_error("vterm_new failed");
    // Without UTF-8 mode box characters arrive garbled.
    vterm_set_utf8(vt_.get(), 1);
    vterm_output_set_callback(vt_.get(), &VtermScreen::OnOutput, this);
    screen_ = vterm_obtain_screen(vt_.get());
    // libvterm keeps a pointer to this table instead of copying it, so the table is a member and
    // lives as long as the terminal.
    callbacks_.settermprop = &VtermScreen::OnTermProp;
    vterm_screen_set_callbacks(screen_, &callbacks_, this);
    // Without this the alternate screen is ignored and the program would draw over the main one.
    vterm_screen_enable_altscreen(screen_, alternateScreen ? 1 : 0);
    // libvterm needs a reset before first use. It comes after the callbacks are set, so the
    // initial cursor properties reach OnTermProp.
    vterm_screen_reset(screen_, 1);
}

VtermScreen::~VtermScreen() = default;

void VtermScreen::OnOutput(const char* bytes, std::size_t length, void* self) {
    auto* me = static_cast<VtermScreen*>(self);
    // While a key is being collected its bytes go to capture_ alone, so they don't reach the reply
    // sink as if they were a reply. With neither set, the bytes are dropped.
    if (me->capture_ != nullptr) {
        me->capture_->append(bytes, length);
    } else if (me->replySink_) {
        me->replySink_(std::string_view(bytes, length));
    }
}

int VtermScreen::OnTermProp(VTermProp prop, VTermValue* value, void* self) {
    auto* me = static_cast<VtermScreen*>(self);
    if (prop == VTERM_PROP_ALTSCREEN) me->altScreen_ = value->boolean != 0;
    if (prop == VTERM_PROP_CURSORVISIBLE) me->cursorVisible_ = value->boolean != 0;
    if (prop == VTERM_PROP_CURSORSHAPE) me->cursorShape_ = value->number;
    if (prop == VTERM_PROP_CURSORBLINK) me->cursorBlinking_ = value->boolean != 0;
    // libvterm takes over a changed property only if this returns nonzero; 0 would refuse the
    // change.
    return 1;
}

std::pair<int, int> VtermScreen::CursorPosition() const {
    VTermPos position{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_.get()), &position);
    return {position.row + 1, position.col + 1};
}

void VtermScreen::SetUtf8(bool utf8) { vterm_set_utf8(vt_.get(), utf8 ? 1 : 0); }

void VtermScreen::Feed(std::string_view bytes) {
    vterm_input_write(vt_.get(), bytes.data(), bytes.size());
}

void VtermScreen::Resize(int rows, int columns) {
    // Cell checks positions against these two, so they have to change together with libvterm's own
    // size.
    rows_ = rows;
    columns_ = columns;
    vterm_set_size(vt_.get(), rows, columns);
}

ScreenCell VtermScreen::Cell(int row, int column) const {
    ScreenCell result;
    // A default cell is erased and has default colours. ColourRuns relies on this when it asks for
    // the column after the last one.
    if (row < 1 || row > rows_ || column < 1 || column > columns_) return result;
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
    result.Char = cell.chars[0];
    result.Foreground = FromVterm(cell.fg, true);
    result.Background = FromVterm(cell.bg, false);
    result.Bold = cell.attrs.bold != 0;
    result.Blink = cell.attrs.blink != 0;
    result.Reverse = cell.attrs.reverse != 0;
    return result;
}

std::string VtermScreen::Text(int row, int column, int length) const {
    std::string text;
    // Cells past the right edge come back as blanks, so the text covers the full length asked for.
    for (int c = column; c < column + length; ++c) text += EncodeUtf8(Cell(row, c).Shown());
    return text;
}

// Each row is searched by itself, so a text that wraps onto the next row is not found.
bool VtermScreen::ScreenContains(std::string_view text) const {
    for (int row = 1; row <= rows_; ++row) {
        if (RowText(row).find(text) != std::string::npos) return true;
    }
    return false;
}

std::string VtermScreen::KeyBytes(VTermKey key, VTermModifier modifiers) {
    std::string bytes;
    // libvterm calls OnOutput from within the key call, so the bytes are complete when it returns.
    // The pointer is cleared afterwards because it refers to a local string.
    capture_ = &bytes;
    vterm_keyboard_key(vt_.get(), key, modifiers);
    capture_ = nullptr;
    return bytes;
}

std::string VtermScreen::CharBytes(char32_t c, VTermModifier modifiers) {
    std::string bytes;
    capture_ = &bytes;
    vterm_keyboard_unichar(vt_.get(), c, modifiers);
    capture_ = nullptr;
    return bytes;
}

std::string VtermScreen::ColourRuns(int row) const {
    std::string runs;
    int start = 1;
    // Going one column past the edge closes the last run. On an 80-column row of one colour
    // nothing is written until c is 81, which gives [1-80].
    for (int c = 2; c <= columns_ + 1; ++c) {
        ScreenCell a = Cell(row, start);
        ScreenCell b = Cell(row, c);
        bool same = c <= columns_ && a.Foreground == b.Foreground && a.Background == b.Background &&
                    a.Bold == b.Bold && a.Blink == b.Blink && a.Reverse == b.Reverse;
        if (same) continue;
        runs += " [" + std::to_string(start) + "-" + std::to_string(c - 1) +
                "] fg=" + a.Foreground.Describe() + " bg=" + a.Background.Describe() +
                (a.Bold ? " bold" : "") + (a.Blink ? " blink" : "") + (a.Reverse ? " reverse" : "");
        start = c;
    }
    return runs;
}

std::string VtermScreen::Dump() const {
    std::string dump = "screen " + std::to_string(rows_) + "x" + std::to_string(columns_) +
                       (altScreen_ ? ", alternate" : ", main") +
                       (cursorVisible_ ? ", cursor visible" : ", cursor hidden") + "\n";
    for (int row = 1; row <= rows_; ++row) {
        char label[16];
        std::snprintf(label, sizeof label, "%2d |", row);
        dump += label + RowText(row) + "|\n";
    }
    for (int row = 1; row <= rows_; ++row) {
        dump += "colours " + std::to_string(row) + ":" + ColourRuns(row) + "\n";
    }
    return dump;
}

}  // namespace testing_support
