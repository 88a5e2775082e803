// A terminal console whose output goes to a file and from there into the tests' terminal
// emulator (tests/common's libvterm screen) of the same size, for reading back what the terminal
// shows: characters, colours, attributes and the cursor. The expected look of a cell is worked out
// here from the PC's own colour numbers, independently of the console's tables.
//
// Where libvterm is kinder than real terminals the reading is stricter: an erased cell shows no
// reverse video (xterm erases in the colours alone), and a character written into the
// bottom-right cell is counted, for a terminal that wraps at once after its last column (no
// xenl) scrolls its whole screen then.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/charset/cp437.h"
#include "console/terminal/terminal_console.h"
#include "tests/common/vterm_screen.h"

namespace console::emulation {

// Terminal (ANSI) colour numbers of the PC's 16 colours, in the PC's order (blue is 4, red 1,
// brown is dark yellow 3, cyan 6; 8 to 15 the bright forms).
constexpr int kPcInCurses[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

// Sets environment variables for the lifetime of a test and puts the old values back.
class ScopedEnvironment {
 public:
    void Set(const char* name, const char* value) {
        const char* old = std::getenv(name);
        saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnvironment() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second) {
                setenv(it->first.c_str(), it->second->c_str(), 1);
            } else {
                unsetenv(it->first.c_str());
            }
        }
    }

 private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

using testing_support::ScreenCell;
using testing_support::VtermScreen;

// A cell's colours as terminal colour numbers: -1 for the terminal's default, -2 for a direct
// RGB colour.
inline int ForegroundIndex(const ScreenCell& cell) {
    return cell.Foreground.Default ? -1 : cell.Foreground.Index;
}
inline int BackgroundIndex(const ScreenCell& cell) {
    return cell.Background.Default ? -1 : cell.Background.Index;
}

// How the terminal shows colours: the PC's sixteen as themselves, eight with bright as bold,
// or none.
enum class Shades { Sixteen, Eight, None };

class EmulatedTerminal {
 public:
    EmulatedTerminal(const char* term, int rows, int columns, bool utf8 = true)
        : rows_(rows), columns_(columns), screen_(rows, columns) {
        environment_.Set("LC_ALL", utf8 ? "C.UTF-8" : "C");
        char name[] = "/tmp/terminal_output_XXXXXX";
        output_ = mkstemp(name);
        unlink(name);
        // Keys come from a pipe that stays open: waits see no key and no end.
        int keys[2] = {-1, -1};
        EXPECT_EQ(pipe(keys), 0);
        input_ = keys[0];
        keyWriter_ = keys[1];
        TerminalOptions options;
        options.InputFd = input_;
        options.OutputFd = output_;
        options.TermName = term;
        options.Rows = rows;
        options.Columns = columns;
        options.RequireTerminal = false;
        std::string whyNot;
        console_ = OpenTerminalConsole(options, whyNot);
        EXPECT_TRUE(console_) << whyNot;
        screen_.SetUtf8(utf8);
    }
    ~EmulatedTerminal() {
        console_.reset();
        close(output_);
        close(input_);
        close(keyWriter_);
    }
    EmulatedTerminal(const EmulatedTerminal&) = delete;
    EmulatedTerminal& operator=(const EmulatedTerminal&) = delete;

    TerminalConsole& Console() { return *console_; }
    // The descriptor the keys are read from, and how many bytes have reached the terminal so
    // far; both may be looked at from another thread.
    int InputFd() const { return input_; }
    off_t OutputSize() const {
        struct stat status {};
        return fstat(output_, &status) == 0 ? status.st_size : -1;
    }
    // Bytes the terminal sends as keys, all at once.
    void Type(std::string_view bytes) {
        EXPECT_EQ(write(keyWriter_, bytes.data(), bytes.size()),
                  static_cast<ssize_t>(bytes.size()));
    }
    void Put(int row, int column, std::uint8_t character, std::uint8_t attribute) {
        console_->Screen().Write(TextScreen::IndexOf(row, column), MakeCell(character, attribute));
    }
    void PutText(int row, int column, const std::string& text, std::uint8_t attribute) {
        for (std::size_t i = 0; i < text.size(); ++i) {
            Put(row, column + static_cast<int>(i), static_cast<std::uint8_t>(text[i]), attribute);
        }
    }

    // Presents the screen and hands the emulator what was sent; the bytes sent.
    std::string Present() {
        console_->Present();
        return Take();
    }
    // Hands the emulator whatever reached the terminal since the last look; those bytes.
    std::string Take() {
        std::string bytes = NewOutput();
        for (std::size_t at = 0; at < bytes.size(); ++at) FeedByte(bytes[at]);
        return bytes;
    }
    // What an earlier program left on the terminal (a look, a scroll region), before the
    // console's first frame reaches it.
    void LeftBefore(std::string_view bytes) { screen_.Feed(bytes); }
    // The characters written straight into the bottom-right cell so far.
    int BottomRightWrites() const { return bottomRightWrites_; }

    const VtermScreen& Screen() const { return screen_; }
    ScreenCell Cell(int row, int column) const { return screen_.Cell(row, column); }
    // Erased cells show as blanks.
    char32_t Character(int row, int column) const { return Cell(row, column).Shown(); }
    std::string RowText(int row) const {
        std::string text;
        for (int column = 1; column <= columns_; ++column) {
            char32_t c = Character(row, column);
            text += c < 0x80 ? static_cast<char>(c) : '?';
        }
        return text;
    }
    bool ScreenContains(const std::string& text) const {
        for (int row = 1; row <= rows_; ++row) {
            if (RowText(row).find(text) != std::string::npos) return true;
        }
        return false;
    }
    // Row and column from 1.
    std::pair<int, int> Cursor() const { return screen_.CursorPosition(); }
    bool CursorVisible() const { return screen_.CursorVisible(); }
    int CursorShape() const { return screen_.CursorShape(); }

    // Every cell the console's screen puts on the terminal against what the emulator shows,
    // and every cell of the terminal beyond the screen against a blank in its own colours;
    // the first difference, or nothing.
    std::string ScreenDifference(Shades shades) const {
        for (int row = 1; row <= rows_; ++row) {
            for (int column = 1; column <= columns_; ++column) {
                std::string problem = row <= kScreenRows && column <= kScreenColumns
                                          ? CellDifference(row, column, shades)
                                          : OutsideDifference(row, column, shades);
                if (!problem.empty()) {
                    return "row " + std::to_string(row) + " column " + std::to_string(column) +
                           ": " + problem;
                }
            }
        }
        return {};
    }

 private:
    std::string NewOutput() {
        off_t end = lseek(output_, 0, SEEK_END);
        std::string bytes(static_cast<std::size_t>(end - read_), '\0');
        ssize_t n = pread(output_, bytes.data(), bytes.size(), read_);
        bytes.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
        read_ = end;
        return bytes;
    }

    // One byte at a time, watching for a character that lands in the bottom-right cell while
    // the cursor stands there (an erasure leaves character 0 and counts for nothing).
    void FeedByte(char byte) {
        std::pair<int, int> corner{rows_, columns_};
        bool atCorner = screen_.CursorPosition() == corner;
        ScreenCell before = atCorner ? Cell(rows_, columns_) : ScreenCell{};
        screen_.Feed(std::string_view(&byte, 1));
        if (!atCorner) return;
        ScreenCell after = Cell(rows_, columns_);
        bool changed = after.Char != before.Char || !(after.Foreground == before.Foreground) ||
                       !(after.Background == before.Background) || after.Bold != before.Bold ||
                       after.Blink != before.Blink || after.Reverse != before.Reverse;
        if (changed && after.Char != 0) ++bottomRightWrites_;
    }

    // The look a PC attribute has on a monochrome display, for the attributes the tests use:
    // bold for a bright foreground, reverse where the background is the lighter colour.
    static std::string MonochromeLook(std::uint8_t attribute) {
        switch (attribute & 0x7F) {
            case 0x07:
                return "";
            case 0x08:
            case 0x0F:
            case 0x1F:
            case 0x4E:
                return "b";
            case 0x70:
            case 0x71:
                return "r";
            default:
                ADD_FAILURE() << "no monochrome look listed for attribute " << int{attribute};
                return "?";
        }
    }

    std::string CellDifference(int row, int column, Shades shades) const {
        console::Cell wanted = console_->Screen().Read(TextScreen::IndexOf(row, column));
        std::uint8_t byte = CellCharacter(wanted);
        std::uint8_t attribute = CellAttribute(wanted);
        char32_t glyph = (byte == 0 || byte == 255) ? U' ' : Cp437ToUnicode(byte);
        ScreenCell cell = Cell(row, column);
        if (Character(row, column) != glyph) {
            return "character " + std::to_string(Character(row, column)) + ", expected " +
                   std::to_string(glyph);
        }
        bool blank = glyph == U' ';
        std::string shown = Look(cell, shades, blank);
        std::string expected = ExpectedLook(attribute, shades, blank);
        if (shown != expected) return "look " + shown + ", expected " + expected;
        return {};
    }

    // Colours as terminal colour numbers and the attributes that show, as text. A blank shows only
    // its background (and reverse video, in monochrome).
    static std::string Look(const ScreenCell& cell, Shades shades, bool blank) {
        int foreground = ForegroundIndex(cell);
        int background = BackgroundIndex(cell);
        if (shades == Shades::Eight) {
            // Light grey on black is sent as the terminal's default colours.
            if (foreground == -1) foreground = 7;
            if (background == -1) background = 0;
        }
        // Real terminals erase without reverse video, which libvterm keeps on erased cells.
        bool reverse = cell.Reverse && cell.Char != 0;
        std::string look = "bg " + std::to_string(background);
        if (shades == Shades::None) look += reverse ? " r" : "";
        if (blank) return look;
        look += " fg " + std::to_string(foreground);
        if (shades != Shades::None && reverse) look += " r";
        if (cell.Bold) look += " b";
        if (cell.Blink) look += " k";
        return look;
    }

    static std::string ExpectedLook(std::uint8_t attribute, Shades shades, bool blank) {
        int foreground = kPcInCurses[attribute & 15];
        int background = kPcInCurses[(attribute >> 4) & 7];
        bool bold = false;
        bool reverse = false;
        if (shades == Shades::Eight) {
            foreground = kPcInCurses[attribute & 7];
            bold = (attribute & 8) != 0;
        }
        if (shades == Shades::None) {
            std::string mono = MonochromeLook(attribute);
            foreground = background = -1;
            bold = mono.find('b') != std::string::npos;
            reverse = mono.find('r') != std::string::npos;
        }
        std::string look = "bg " + std::to_string(background);
        if (shades == Shades::None) look += reverse ? " r" : "";
        if (blank) return look;
        look += " fg " + std::to_string(foreground);
        if (bold) look += " b";
        if (attribute & 0x80) look += " k";
        return look;
    }

    // Outside the screen a blank in the terminal's own colours; in 8-colour mode black, which
    // is taken to be those, may be sent for them.
    std::string OutsideDifference(int row, int column, Shades shades) const {
        ScreenCell cell = Cell(row, column);
        if (Character(row, column) != U' ') return "a character outside the screen";
        int background = BackgroundIndex(cell);
        if (background == 0 && shades == Shades::Eight) background = -1;
        if (background != -1) return "a coloured cell outside the screen";
        return {};
    }

    ScopedEnvironment environment_;
    int rows_;
    int columns_;
    int output_ = -1;
    int input_ = -1;
    int keyWriter_ = -1;
    off_t read_ = 0;
    int bottomRightWrites_ = 0;
    std::unique_ptr<TerminalConsole> console_;
    VtermScreen screen_;
};

}  // namespace console::emulation
