// What the terminal console sends, read back through a terminal emulator (libvterm): every
// byte's glyph in its cell, the PC colours in both colour modes and in monochrome, the screen
// at 24 rows, the notice of a too-small terminal, the cursor, the line-drawing fallback of a
// locale without UTF-8, and nothing sent when nothing changed. The output goes to a file, so
// no terminal is needed.
#include <gtest/gtest.h>
#include <unistd.h>
#include <vterm.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "console/cp437.h"
#include "console/terminal_console.h"

namespace console {
namespace {

// Curses colour numbers of the PC's 16 colours, in the PC's order (blue is curses 4, red 1,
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

// A terminal console writing into a file; whatever it sends is fed to an emulator of the
// same size.
class EmulatedTerminal {
 public:
    EmulatedTerminal(const char* term, int rows, int columns, bool utf8 = true)
        : rows_(rows), columns_(columns) {
        environment_.Set("LC_ALL", utf8 ? "C.UTF-8" : "C");
        char name[] = "/tmp/terminal_output_XXXXXX";
        output_ = mkstemp(name);
        unlink(name);
        input_ = dup(STDIN_FILENO);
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
        vterm_ = vterm_new(rows, columns);
        vterm_set_utf8(vterm_, utf8 ? 1 : 0);
        screen_ = vterm_obtain_screen(vterm_);
        vterm_screen_enable_altscreen(screen_, 1);
        callbacks_.settermprop = &EmulatedTerminal::OnProperty;
        vterm_screen_set_callbacks(screen_, &callbacks_, this);
        vterm_screen_reset(screen_, 1);
    }
    ~EmulatedTerminal() {
        console_.reset();
        vterm_free(vterm_);
        close(output_);
        close(input_);
    }

    TerminalConsole& Console() { return *console_; }
    void Put(int row, int column, std::uint8_t character, std::uint8_t attribute) {
        console_->Screen().Write(TextScreen::IndexOf(row, column), MakeCell(character, attribute));
    }

    // Presents the screen and hands the emulator what was sent; the bytes sent.
    std::string Present() {
        console_->Present();
        std::string bytes = NewOutput();
        vterm_input_write(vterm_, bytes.data(), bytes.size());
        return bytes;
    }

    VTermScreenCell Cell(int row, int column) const {
        VTermScreenCell cell{};
        vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
        return cell;
    }
    char32_t Character(int row, int column) const {
        char32_t c = Cell(row, column).chars[0];
        return c == 0 ? U' ' : c;  // erased cells hold 0
    }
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
    VTermPos Cursor() const {
        VTermPos position{};
        vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
        return position;
    }
    bool CursorVisible() const { return cursorVisible_; }
    int CursorShape() const { return cursorShape_; }

 private:
    static int OnProperty(VTermProp property, VTermValue* value, void* user) {
        auto* self = static_cast<EmulatedTerminal*>(user);
        if (property == VTERM_PROP_CURSORVISIBLE) self->cursorVisible_ = value->boolean;
        if (property == VTERM_PROP_CURSORSHAPE) self->cursorShape_ = value->number;
        return 1;
    }
    std::string NewOutput() {
        off_t end = lseek(output_, 0, SEEK_END);
        std::string bytes(static_cast<std::size_t>(end - read_), '\0');
        ssize_t n = pread(output_, bytes.data(), bytes.size(), read_);
        bytes.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
        read_ = end;
        return bytes;
    }

    ScopedEnvironment environment_;
    int rows_;
    int columns_;
    int output_ = -1;
    int input_ = -1;
    off_t read_ = 0;
    std::unique_ptr<TerminalConsole> console_;
    VTerm* vterm_ = nullptr;
    VTermScreen* screen_ = nullptr;
    VTermScreenCallbacks callbacks_{};
    bool cursorVisible_ = true;
    int cursorShape_ = 0;
};

int ForegroundIndex(const VTermScreenCell& cell) {
    if (VTERM_COLOR_IS_DEFAULT_FG(&cell.fg)) return -1;
    return VTERM_COLOR_IS_INDEXED(&cell.fg) ? cell.fg.indexed.idx : -2;
}
int BackgroundIndex(const VTermScreenCell& cell) {
    if (VTERM_COLOR_IS_DEFAULT_BG(&cell.bg)) return -1;
    return VTERM_COLOR_IS_INDEXED(&cell.bg) ? cell.bg.indexed.idx : -2;
}

TEST(TerminalOutput, EveryByteReachesItsCellAsItsGlyph) {
    EmulatedTerminal terminal("xterm-256color", 25, 80);
    for (int byte = 0; byte < 256; ++byte) {
        terminal.Put(2 + byte / 64, 1 + byte % 64, static_cast<std::uint8_t>(byte), 0x07);
    }
    for (int column = 65; column <= 80; ++column) terminal.Put(2, column, '|', 0x07);
    terminal.Present();
    for (int byte = 0; byte < 256; ++byte) {
        SCOPED_TRACE(byte);
        char32_t expected = (byte == 0 || byte == 255) ? U' ' : Cp437ToUnicode(byte);
        EXPECT_EQ(terminal.Character(2 + byte / 64, 1 + byte % 64), expected);
    }
    // Control bytes (ESC, CR, LF, BS, CSI) on row 2 moved nothing along: its end is in place.
    EXPECT_EQ(terminal.RowText(2).substr(64), std::string(16, '|'));
}

TEST(TerminalOutput, SixteenColoursInThePcOrder) {
    EmulatedTerminal terminal("xterm-256color", 25, 80);
    for (int attribute = 0; attribute < 256; ++attribute) {
        terminal.Put(1 + attribute / 64, 1 + attribute % 64, 'A',
                     static_cast<std::uint8_t>(attribute));
    }
    terminal.Present();
    EXPECT_EQ(terminal.Console().AdapterCode(), 7);
    for (int attribute = 0; attribute < 256; ++attribute) {
        SCOPED_TRACE(attribute);
        VTermScreenCell cell = terminal.Cell(1 + attribute / 64, 1 + attribute % 64);
        EXPECT_EQ(cell.chars[0], U'A');
        EXPECT_EQ(ForegroundIndex(cell), kPcInCurses[attribute & 15]);
        EXPECT_EQ(BackgroundIndex(cell), kPcInCurses[(attribute >> 4) & 7]);
        EXPECT_EQ(cell.attrs.blink, attribute >= 128 ? 1u : 0u);
        EXPECT_EQ(cell.attrs.bold, 0u);
    }
}

TEST(TerminalOutput, EightColoursShowBrightAsBold) {
    EmulatedTerminal terminal("xterm", 25, 80);
    for (int attribute = 0; attribute < 256; ++attribute) {
        terminal.Put(1 + attribute / 64, 1 + attribute % 64, 'A',
                     static_cast<std::uint8_t>(attribute));
    }
    terminal.Present();
    for (int attribute = 0; attribute < 256; ++attribute) {
        SCOPED_TRACE(attribute);
        VTermScreenCell cell = terminal.Cell(1 + attribute / 64, 1 + attribute % 64);
        // Light grey on black is sent as the terminal's default colours.
        int foreground = ForegroundIndex(cell);
        int background = BackgroundIndex(cell);
        if (foreground == -1) foreground = 7;
        if (background == -1) background = 0;
        EXPECT_EQ(foreground, kPcInCurses[attribute & 7]);
        EXPECT_EQ(background, kPcInCurses[(attribute >> 4) & 7]);
        EXPECT_EQ(cell.attrs.bold, (attribute & 8) ? 1u : 0u);
        EXPECT_EQ(cell.attrs.blink, attribute >= 128 ? 1u : 0u);
    }
}

TEST(TerminalOutput, MonochromeWithoutColoursOrWhenNoColorIsSet) {
    struct Case {
        const char* Term;
        const char* NoColor;
    };
    for (const Case& c : {Case{"xterm-256color", "1"}, Case{"vt220", nullptr}}) {
        SCOPED_TRACE(c.Term);
        ScopedEnvironment environment;
        environment.Set("NO_COLOR", c.NoColor);
        EmulatedTerminal terminal(c.Term, 25, 80);
        const std::uint8_t attributes[] = {0x07, 0x0F, 0x70, 0x1F, 0x87};
        for (int i = 0; i < 5; ++i) terminal.Put(1, 1 + i, 'A', attributes[i]);
        terminal.Present();
        EXPECT_EQ(terminal.Console().AdapterCode(), 1);
        auto look = [&](int column) {
            VTermScreenCell cell = terminal.Cell(1, column);
            EXPECT_EQ(ForegroundIndex(cell), -1) << column;
            EXPECT_EQ(BackgroundIndex(cell), -1) << column;
            return std::string(cell.attrs.bold ? "b" : "") + (cell.attrs.reverse ? "r" : "") +
                   (cell.attrs.blink ? "k" : "");
        };
        EXPECT_EQ(look(1), "");
        EXPECT_EQ(look(2), "b");
        EXPECT_EQ(look(3), "r");
        EXPECT_EQ(look(4), "b");
        EXPECT_EQ(look(5), "k");
    }
}

TEST(TerminalOutput, TwentyFourRowsShowAllButTheLastRow) {
    EmulatedTerminal terminal("xterm-256color", 24, 80);
    for (int row = 1; row <= 25; ++row) {
        std::string text = "row " + std::to_string(row) + " end";
        for (std::size_t i = 0; i < text.size(); ++i) {
            terminal.Put(row, 1 + static_cast<int>(i), static_cast<std::uint8_t>(text[i]), 0x1F);
        }
    }
    terminal.Present();
    for (int row = 1; row <= 24; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(terminal.RowText(row).substr(0, 12),
                  ("row " + std::to_string(row) + " end    ").substr(0, 12));
    }
    EXPECT_FALSE(terminal.ScreenContains("row 25"));
}

TEST(TerminalOutput, TooSmallTerminalShowsTheNoticeInstead) {
    EmulatedTerminal terminal("xterm-256color", 20, 60);
    terminal.Put(1, 1, 'Z', 0x1F);
    terminal.Present();
    EXPECT_TRUE(terminal.ScreenContains("Please enlarge the terminal to 80 x 25 (now 60 x 20)"));
    EXPECT_FALSE(terminal.ScreenContains("Z"));
    // A key read or a later update sends nothing more while it shows.
    terminal.Put(1, 2, 'Y', 0x1F);
    EXPECT_EQ(terminal.Present(), "");
}

TEST(TerminalOutput, OnlyWhatChangedIsSent) {
    EmulatedTerminal terminal("xterm-256color", 25, 80);
    terminal.Console().ShowCursor(false);
    for (int column = 1; column <= 80; ++column) terminal.Put(10, column, 'a', 0x1F);
    terminal.Present();
    EXPECT_EQ(terminal.Present(), "");
    terminal.Put(10, 40, 0xC9, 0x71);
    std::string sent = terminal.Present();
    EXPECT_NE(sent.find("\xe2\x95\x94"), std::string::npos);  // ╔
    EXPECT_EQ(sent.find('a'), std::string::npos);
    EXPECT_EQ(terminal.RowText(10), std::string(39, 'a') + "?" + std::string(40, 'a'));
    EXPECT_EQ(terminal.Character(10, 40), U'\u2554');
    EXPECT_EQ(terminal.Present(), "");
}

TEST(TerminalOutput, CursorFollowsTheConsole) {
    EmulatedTerminal terminal("xterm-256color", 25, 80);
    TerminalConsole& console = terminal.Console();
    console.ShowCursor(true);
    console.Locate(5, 10);
    console.Screen().SetShape({3, 7});  // tall: insert mode, a block
    terminal.Present();
    EXPECT_TRUE(terminal.CursorVisible());
    EXPECT_EQ(terminal.Cursor().row, 4);
    EXPECT_EQ(terminal.Cursor().col, 9);
    EXPECT_EQ(terminal.CursorShape(), VTERM_PROP_CURSORSHAPE_BLOCK);
    console.Screen().SetShape({6, 7});  // short: overwrite mode, an underline
    console.Locate(25, 80);
    terminal.Present();
    EXPECT_EQ(terminal.CursorShape(), VTERM_PROP_CURSORSHAPE_UNDERLINE);
    EXPECT_EQ(terminal.Cursor().row, 24);
    EXPECT_EQ(terminal.Cursor().col, 79);
    console.ShowCursor(false);
    terminal.Present();
    EXPECT_FALSE(terminal.CursorVisible());
}

TEST(TerminalOutput, WithoutUtf8BoxesAreLineDrawingAndTheRestAscii) {
    EmulatedTerminal terminal("xterm-256color", 25, 80, false);
    const std::uint8_t bytes[] = {0xC9, 0xCD, 0xBB, 0xBA, 0xC4, 0xB3, 0xDA, 0x82, 0x18, 0xB0};
    for (int i = 0; i < 10; ++i) terminal.Put(3, 1 + i, bytes[i], 0x1F);
    std::string sent = terminal.Present();
    for (unsigned char c : sent) ASSERT_LT(c, 0x80) << "a byte from 128 on reached the terminal";
    const char32_t expected[] = {U'┌', U'─', U'┐', U'│', U'─', U'│', U'┌', U'e', U'^', U'▒'};
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(terminal.Character(3, 1 + i), expected[i]);
    }
}

}  // namespace
}  // namespace console
