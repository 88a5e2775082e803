// The terminal session: taking the terminal over with ncurses and giving it back.
#include "console/terminal_session.h"

#include <langinfo.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "console/attributes.h"
#include "console/terminal_capabilities.h"
#include "console/terminal_curses.h"

namespace console {
namespace {

constexpr const char* kAlternateScrollOn = "\x1b[?1007h";
constexpr const char* kAlternateScrollOff = "\x1b[?1007l";
constexpr const char* kStandardCursorStyle = "\x1b[%p1%d q";
constexpr const char* kDefaultCursorShape = "\x1b[0 q";

// Terminals that know the alternate-scroll mode (DECSET 1007), by the start of TERM.
bool KnowsAlternateScroll(std::string_view term) {
    constexpr std::array<std::string_view, 9> kPrefixes = {
        "xterm", "tmux", "vte", "gnome", "foot", "kitty", "alacritty", "konsole", "wezterm"};
    for (std::string_view prefix : kPrefixes) {
        if (term.starts_with(prefix)) return true;
    }
    return false;
}

// The no-colour convention: NO_COLOR set to anything but the empty string.
bool NoColorRequested() {
    const char* value = std::getenv("NO_COLOR");
    return value != nullptr && value[0] != '\0';
}

// Only the character type is taken from the environment: it is all the terminal's text
// depends on, and the other categories would be read from disk for nothing (numbers, for
// one, stay formatted the C way).
bool LocaleIsUtf8() {
    std::setlocale(LC_CTYPE, "");
    return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
}

std::FILE* OpenStream(int fd, const char* mode) {
    int copy = dup(fd);
    if (copy < 0) return nullptr;
    std::FILE* stream = fdopen(copy, mode);
    if (!stream) close(copy);
    return stream;
}

// Writes bytes to the descriptor, all of them or as many as a terminal that is going away takes.
void WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // the terminal is gone; nothing more can reach it
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

}  // namespace

TerminalSession::TerminalSession(const TerminalOptions& options) : options_(options) {}

std::unique_ptr<TerminalSession> TerminalSession::Open(const TerminalOptions& options,
                                                       std::string& whyNot) {
    if (options.RequireTerminal && (!isatty(options.InputFd) || !isatty(options.OutputFd))) {
        whyNot = "standard input and output must be a terminal";
        return nullptr;
    }
    auto session = std::make_unique<TerminalSession>(options);
    if (!session->Start(whyNot)) return nullptr;
    return session;
}

bool TerminalSession::Start(std::string& whyNot) {
    std::string term = options_.TermName;
    if (term.empty()) {
        const char* fromEnvironment = std::getenv("TERM");
        term = fromEnvironment ? fromEnvironment : "";
    }
    if (term.empty()) {
        whyNot = "TERM is not set, so the terminal type is unknown";
        return false;
    }
    haveModes_ = tcgetattr(options_.InputFd, &original_) == 0;
    setup_.Unicode = LocaleIsUtf8();
    output_ = OpenStream(options_.OutputFd, "w");
    input_ = OpenStream(options_.InputFd, "r");
    // The size comes from the terminal itself: LINES and COLUMNS in the environment would
    // override it otherwise. (use_env(FALSE) would take terminfo's size instead, and the
    // Linux console's entry has none, so that newterm fails there.)
    use_tioctl(TRUE);
    screen_ = output_ && input_ ? newterm(term.c_str(), output_, input_) : nullptr;
    if (!screen_) {
        whyNot = "the terminal type '" + term + "' is not known to terminfo";
        return false;
    }
    set_term(screen_);
    SetModes();
    SetUpColors(NoColorRequested());
    UpdateSize();
    alternateScroll_ = KnowsAlternateScroll(term);
    setup_.PrivateModes = StringCapability("civis").value_or("").starts_with("\x1b[?");
    auto style = StringCapability("Ss");
    if (!style && term.starts_with("xterm")) style = kStandardCursorStyle;
    if (style) {
        setup_.CursorStyleFormat = *style;
        cursorStyleReset_ = StringCapability("Se").value_or(kDefaultCursorShape);
    }
    EnterExtraModes();
    return true;
}

// Raw input with signals: no echo, no line editing, CR stays CR (Enter is 13), no XON/XOFF
// flow control (Ctrl+S and Ctrl+Q are keys), but Ctrl+C, Ctrl+\ and Ctrl+Z still signal.
void TerminalSession::SetModes() {
    raw();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    // The keypad's application mode is sent with the extra modes: keypad() would have curses
    // build its table of key sequences too, which the console's own key reader has no use for.
    // The key reader is the console's own; curses must not cut an update short on typeahead,
    // or the terminal would lag behind a frame that is never sent again.
    typeahead(-1);
    termios modes{};
    if (tcgetattr(options_.InputFd, &modes) == 0) {
        modes.c_lflag |= ISIG;
        modes.c_iflag &= ~static_cast<tcflag_t>(IXON);
        tcsetattr(options_.InputFd, TCSADRAIN, &modes);
    }
    def_prog_mode();
}

void TerminalSession::SetUpColors(bool noColor) {
    if (noColor || !has_colors()) {
        setup_.Colors = ColorMode::Monochrome;
        return;
    }
    start_color();
    setup_.Colors = ChooseColorMode(COLORS, COLOR_PAIRS, false);
    // Eight colours: pair 0 stands for light grey on black and is sent as the terminal's
    // default colours. Sixteen: no cell uses pair 0, which stays the terminal's own colours
    // (the notice, the cells right of and below the screen); each update ends in it.
    if (setup_.Colors == ColorMode::Eight) {
        assume_default_colors(COLOR_WHITE, COLOR_BLACK);
    } else {
        use_default_colors();
    }
    // The pairs themselves are set up by the renderer as it first uses each.
}

void TerminalSession::UpdateSize() {
    int rows = options_.Rows;
    int columns = options_.Columns;
    if (rows <= 0 || columns <= 0) {
        winsize size{};
        if (ioctl(options_.OutputFd, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 ||
            size.ws_col == 0) {
            return;
        }
        rows = size.ws_row;
        columns = size.ws_col;
    }
    if (rows != LINES || columns != COLS) resizeterm(rows, columns);
}

int TerminalSession::Rows() const { return LINES; }
int TerminalSession::Columns() const { return COLS; }

void TerminalSession::EnterExtraModes() {
    std::string bytes = CapabilityBytes("smkx");
    if (alternateScroll_) bytes += kAlternateScrollOn;
    if (!bytes.empty()) SendNow(bytes);
}

void TerminalSession::LeaveExtraModes() {
    std::string bytes = cursorStyleReset_;
    if (alternateScroll_) bytes += kAlternateScrollOff;
    bytes += CapabilityBytes("rmkx");
    if (!bytes.empty()) SendNow(bytes);
}

// curses' putp() writes through the C library's stdout, not the screen's own output, and so
// would reach the terminal out of order (or not at all when the screen's output is another
// descriptor). Instead curses is made to send what it holds (doupdate ends by flushing its
// buffer) and the bytes follow on the same descriptor.
void TerminalSession::SendNow(std::string_view bytes) {
    doupdate();
    WriteAll(options_.OutputFd, bytes);
}

// The modes off (keypad mode too), the cursor shown, then endwin (attributes, main screen,
// the modes ncurses found), then the modes exactly as the program found them.
//
// The cursor is shown once more after the main screen is back: ncurses saves and restores the
// cursor (DECSC, DECRC) around a scroll region on the alternate screen, and terminals built on
// libvterm keep one saved cursor for both screens, with its visibility in it; leaving the
// alternate screen then brings back the hidden cursor of that last save.
void TerminalSession::GiveBack() {
    LeaveExtraModes();
    curs_set(1);
    endwin();
    WriteAll(options_.OutputFd, CapabilityBytes("cnorm"));
    if (haveModes_) tcsetattr(options_.InputFd, TCSADRAIN, &original_);
}

void TerminalSession::Suspend() {
    if (suspended_) return;
    GiveBack();
    suspended_ = true;
}

void TerminalSession::Resume() {
    if (!suspended_) return;
    // The next update brings ncurses back (program modes, alternate screen); keypad mode
    // and the extra modes are this program's to send again.
    reset_prog_mode();
    EnterExtraModes();
    suspended_ = false;
    UpdateSize();
}

TerminalSession::~TerminalSession() {
    if (!screen_) {
        if (output_) std::fclose(output_);
        if (input_) std::fclose(input_);
        return;
    }
    if (!suspended_) GiveBack();
    delscreen(screen_);
    std::fclose(output_);
    std::fclose(input_);
}

std::string TerminalSession::RestoreBytes() const {
    // An end in the middle of a key's update leaves no update open.
    std::string bytes(setup_.PrivateModes ? kUpdateEnds : std::string_view());
    bytes += CapabilityBytes("sgr0");
    bytes += CapabilityBytes("op");
    bytes += CapabilityBytes("csr", 0, LINES - 1);
    bytes += CapabilityBytes("cnorm");
    if (!cursorStyleReset_.empty()) bytes += cursorStyleReset_;
    if (alternateScroll_) bytes += kAlternateScrollOff;
    bytes += CapabilityBytes("rmkx");
    bytes += CapabilityBytes("rmcup");
    bytes += CapabilityBytes("cnorm");  // again on the main screen, as GiveBack does
    return bytes;
}

void TerminalSession::Bell() { beep(); }

}  // namespace console
