// The tests' terminal, for the unit tests of the terminal console and the end-to-end tests:
// libvterm fed with a program's output, read back cell by cell. It also produces the bytes a
// terminal sends for a key, in the cursor-key mode the program has set.
#pragma once

#include <vterm.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace testing_support {

// A cell's colour as the terminal holds it: the terminal's default, or a palette index.
struct TermColour {
    bool Default = true;
    int Index = -1;  // 0-255 when not the default; -2 for a direct RGB colour
    bool operator==(const TermColour&) const = default;
    std::string Describe() const;
};

struct ScreenCell {
    char32_t Char = 0;  // 0 for a cell that was erased and never written
    TermColour Foreground;
    TermColour Background;
    bool Bold = false;
    bool Blink = false;
    bool Reverse = false;
    // The character as it shows: an erased cell shows a blank.
    char32_t Shown() const { return Char == 0 ? U' ' : Char; }
};

std::string EncodeUtf8(char32_t c);

class VtermScreen {
 public:
    // `alternateScreen`: false for a terminal that ignores the switch to its alternate screen
    // (GNU screen by default, tmux with alternate-screen off).
    VtermScreen(int rows, int columns, bool alternateScreen = true);
    ~VtermScreen();
    VtermScreen(const VtermScreen&) = delete;
    VtermScreen& operator=(const VtermScreen&) = delete;

    // Where the terminal's own replies (cursor position, device attributes) go.
    void SetReplySink(std::function<void(std::string_view)> sink) { replySink_ = std::move(sink); }
    // A terminal reads UTF-8 unless it is told to take every byte for a character of its own
    // (an 8-bit terminal, or a UTF-8 one in the C locale).
    void SetUtf8(bool utf8);
    void Feed(std::string_view bytes);
    void Resize(int rows, int columns);

    int Rows() const { return rows_; }
    int Columns() const { return columns_; }
    // Rows and columns from 1; a position off the screen reads as an empty cell.
    ScreenCell Cell(int row, int column) const;
    // Columns column to column + length - 1 of a row as UTF-8, erased cells as blanks.
    std::string Text(int row, int column, int length) const;
    std::string RowText(int row) const { return Text(row, 1, columns_); }
    bool ScreenContains(std::string_view text) const;

    bool AltScreen() const { return altScreen_; }
    bool CursorVisible() const { return cursorVisible_; }
    // VTERM_PROP_CURSORSHAPE_BLOCK, _UNDERLINE or _BAR_LEFT, and whether the cursor blinks.
    int CursorShape() const { return cursorShape_; }
    bool CursorBlinking() const { return cursorBlinking_; }
    // Row and column from 1.
    std::pair<int, int> CursorPosition() const;

    // The bytes a terminal of this kind sends for the key, in the mode the program set.
    std::string KeyBytes(VTermKey key, VTermModifier modifiers = VTERM_MOD_NONE);
    std::string CharBytes(char32_t c, VTermModifier modifiers = VTERM_MOD_NONE);

    // The screen as numbered text rows, then each row's colour runs, for failure messages.
    std::string Dump() const;

 private:
    static void OnOutput(const char* bytes, std::size_t length, void* self);
    static int OnTermProp(VTermProp prop, VTermValue* value, void* self);
    std::string ColourRuns(int row) const;

    std::unique_ptr<VTerm, void (*)(VTerm*)> vt_;
    VTermScreen* screen_ = nullptr;
    VTermScreenCallbacks callbacks_{};
    std::function<void(std::string_view)> replySink_;
    std::string* capture_ = nullptr;  // set while a key's bytes are being collected
    int rows_;
    int columns_;
    bool altScreen_ = false;
    bool cursorVisible_ = true;
    int cursorShape_ = VTERM_PROP_CURSORSHAPE_BLOCK;
    bool cursorBlinking_ = true;
};

}  // namespace testing_support
