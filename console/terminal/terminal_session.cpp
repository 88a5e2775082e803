// The terminal session: taking the terminal over and giving it back.
#include "console/terminal/terminal_session.h"

#include <langinfo.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <clocale>
#include <cstdlib>
#include <cstring>

#include "console/quoted_name.h"
#include "console/terminal/common/terminal_families.h"
#include "console/terminal/output/attributes.h"
#include "console/terminal/output/terminal_writer.h"

namespace console {
namespace {

constexpr std::string_view kAlternateScrollOn = "\x1b[?1007h";
constexpr std::string_view kAlternateScrollOff = "\x1b[?1007l";
// DEC private modes asked about (DECRQM): the cursor's blinking and alternate scroll.
constexpr int kBlinkMode = 12;
constexpr int kAlternateScrollMode = 1007;
constexpr const char* kStandardCursorStyle = "\x1b[%p1%d q";
// The cursor style the user configured in the terminal (DECSCUSR 0).
constexpr std::string_view kDefaultCursorStyle = "\x1b[0 q";
// The cursor style (DECRQSS for DECSCUSR) and whether the cursor blinks (DECRQM for mode 12);
// whether the wheel sends arrow keys (DECRQM for mode 1007); then the primary device
// attributes, which every terminal answers, and answers after the questions before it: its
// answer says that whatever else is coming has come.
constexpr std::string_view kCursorQuestions = "\x1bP$q q\x1b\\\x1b[?12$p";
constexpr std::string_view kAlternateScrollQuestion = "\x1b[?1007$p";
constexpr std::string_view kDeviceAttributesQuestion = "\x1b[c";
// How long the take-over's and the bell's bytes may wait for a terminal that takes nothing.
constexpr int kSendBoundMs = 2000;
constexpr std::string_view kBlinkOn = "\x1b[?12h";
constexpr std::string_view kBlinkOff = "\x1b[?12l";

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

std::optional<int> NumberAt(std::string_view text) {
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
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
    // No terminal type has control characters (C1 ones and broken UTF-8 among them) in its
    // name; the name is not sent raw to the terminal in the message either.
    if (QuotedText(term) != term) {
        whyNot = "the terminal type " + QuotedName(term) + " is not known to terminfo";
        return false;
    }
    if (!LoadTerminalDescription(term, options_.OutputFd, whyNot)) return false;
    if (!CanBeDriven(term, whyNot)) {
        UnloadTerminalDescription();
        return false;
    }
    started_ = true;
    haveModes_ = tcgetattr(options_.InputFd, &original_) == 0;
    setup_.Unicode = LocaleIsUtf8();
    SetModes();
    SetUpColors();
    UpdateSize();
    knowsAlternateScroll_ = KnowsAlternateScroll(term);
    setup_.HideCursor = CapabilityBytes("civis");
    setup_.ShowCursor = CapabilityBytes("cnorm");
    setup_.PrivateModes = setup_.HideCursor.starts_with("\x1b[?");
    auto style = StringCapability("Ss");
    if (!style && KnowsCursorStyles(term)) style = kStandardCursorStyle;
    if (style) setup_.CursorStyleFormat = *style;
    // Only a terminal on both sides can answer; output to a file (measurements) is asked
    // nothing.
    const bool canAnswer = isatty(options_.InputFd) && isatty(options_.OutputFd);
    asksCursorStyle_ = style && canAnswer;
    asksAlternateScroll_ = knowsAlternateScroll_ && canAnswer;
    EnterModes();
    AskQuestions();
    return true;
}

// A full screen needs a cursor that can be put anywhere and a way to blank the screen.
// (Hard-copy and generic types are refused by terminfo itself as the description is loaded.)
bool TerminalSession::CanBeDriven(const std::string& term, std::string& whyNot) const {
    std::string lacks;
    if (!StringCapability("cup")) {
        lacks = "cannot move its cursor (terminfo gives it no cup)";
    } else if (!StringCapability("clear")) {
        lacks = "cannot clear its screen (terminfo gives it no clear)";
    }
    if (lacks.empty()) return true;
    whyNot =
        "the terminal type " + QuotedName(term) + " " + lacks + ", so it cannot show a full screen";
    return false;
}

// Raw input with signals: no echo, no line editing, CR stays CR (Enter is 13), no XON/XOFF
// flow control (Ctrl+S and Ctrl+Q are keys), but Ctrl+C, Ctrl+\ and Ctrl+Z still signal.
// Output goes out as it is written: a line feed only moves down.
void TerminalSession::SetModes() {
    if (!haveModes_) return;
    termios modes = original_;
    modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | IEXTEN);
    modes.c_lflag |= ISIG;
    modes.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | ISTRIP);
    modes.c_oflag &= ~static_cast<tcflag_t>(ONLCR | OCRNL | ONLRET);
    modes.c_cc[VMIN] = 1;
    modes.c_cc[VTIME] = 0;
    tcsetattr(options_.InputFd, TCSADRAIN, &modes);
}

void TerminalSession::SetUpColors() {
    bool canSetColors = StringCapability("setaf") && StringCapability("setab");
    setup_.Colors = canSetColors ? ChooseColorMode(NumberCapability("colors"), NoColorRequested())
                                 : ColorMode::Monochrome;
}

void TerminalSession::UpdateSize() {
    int rows = options_.Rows;
    int columns = options_.Columns;
    if (rows <= 0 || columns <= 0) {
        winsize size{};
        if (ioctl(options_.OutputFd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 &&
            size.ws_col > 0) {
            rows = size.ws_row;
            columns = size.ws_col;
        } else {
            // No size from the terminal itself: its description's, if it has one.
            rows = NumberCapability("lines");
            columns = NumberCapability("cols");
        }
    }
    if (rows > 0 && columns > 0) {
        rows_ = rows;
        columns_ = columns;
    }
}

// The alternate screen, the line-drawing set made ready, the keypad's application mode, the
// cursor hidden and, once the terminal has said it was off, the wheel as arrow keys. The first
// frame resets the scroll region and clears the screen.
void TerminalSession::EnterModes() {
    std::string bytes = CapabilityBytes("smcup");
    if (!setup_.Unicode) bytes += CapabilityBytes("enacs");
    bytes += CapabilityBytes("smkx");
    bytes += setup_.HideCursor;
    if (alternateScrollSet_) bytes += kAlternateScrollOn;
    Send(bytes);
}

void TerminalSession::AskQuestions() {
    if (!asksCursorStyle_ && !asksAlternateScroll_) return;
    std::string questions;
    if (asksCursorStyle_) questions += kCursorQuestions;
    if (asksAlternateScroll_) questions += kAlternateScrollQuestion;
    questions += kDeviceAttributesQuestion;
    Send(questions);
    awaitingReplies_ = true;
}

void TerminalSession::StopAwaitingReplies() { awaitingReplies_ = false; }

// The wheel is made to send arrow keys only where the terminal said the mode was off (2), so
// that the end can turn it off again; where it was on (1), it stays as it is. Where nothing
// was said (no answer, 0 not known, 3 and 4 fixed), the mode is left alone: its state is
// unknown, and the program leaves the terminal as it would have been without it.
void TerminalSession::TakeModeReport(int mode, int state) {
    if (mode == kBlinkMode && (state == 1 || state == 2)) report_.Blinking = state == 1;
    if (mode == kAlternateScrollMode && (state == 1 || state == 2)) {
        report_.AlternateScroll = state == 1;
        if (state == 2 && !alternateScrollSet_) {
            alternateScrollSet_ = true;
            if (!suspended_) Send(kAlternateScrollOn);
        }
    }
}

// DCS 1 $ r <style> SP q ST for the style (some terminals put 0 for a valid answer, as the
// first DEC terminals did), CSI ? <mode> ; <state> $ y for a mode (1 set, 2 reset; 0, 3 and 4
// tell nothing that can be given back), CSI ? ... c for the device attributes.
void TerminalSession::TakeReply(std::string_view reply) {
    if (reply.starts_with("\x1bP") && reply.ends_with(" q\x1b\\") && reply.size() > 8) {
        std::string_view body = reply.substr(2, reply.size() - 6);  // "1$r2"
        if ((body.starts_with("1$r") || body.starts_with("0$r")) && body.size() > 3) {
            if (auto style = NumberAt(body.substr(3)); style && *style >= 0 && *style <= 6) {
                report_.Style = *style;
            }
        }
    } else if (reply.starts_with("\x1b[?") && reply.ends_with("$y")) {
        std::string_view body = reply.substr(3, reply.size() - 5);  // "12;2"
        auto separator = body.find(';');
        if (separator == std::string_view::npos) return;
        auto mode = NumberAt(body.substr(0, separator));
        auto state = NumberAt(body.substr(separator + 1));
        if (mode && state) TakeModeReport(*mode, *state);
    } else if (reply.starts_with("\x1b[?") && reply.ends_with('c')) {
        awaitingReplies_ = false;
    }
}

// Attributes off and the terminal's own colours before anything is cleared (a clear takes the
// colours that are on), the scroll region the whole screen, the screen blanked with the cursor
// at the top left, the modes off, the main screen back; then the cursor visible, in the style
// and blinking it had.
std::string TerminalSession::GiveBackBytes() const {
    std::string bytes(setup_.PrivateModes ? kUpdateEnds : std::string_view());
    bytes += CapabilityBytes("sgr0");
    bytes += CapabilityBytes("op");
    if (!setup_.Unicode) bytes += CapabilityBytes("rmacs");
    bytes += CapabilityBytes("csr", 0, rows_ - 1);
    bytes += CapabilityBytes("clear");
    if (alternateScrollSet_) bytes += kAlternateScrollOff;
    bytes += CapabilityBytes("rmkx");
    bytes += CapabilityBytes("rmcup");
    // The cursor is shown on the main screen: a terminal that keeps one saved cursor for both
    // screens would bring back a hidden one with it.
    bytes += setup_.ShowCursor;
    if (!setup_.CursorStyleFormat.empty()) {
        bytes += report_.Style ? FormatCapability(setup_.CursorStyleFormat, *report_.Style)
                               : std::string(kDefaultCursorStyle);
    }
    // After the style (which also sets the blinking of some terminals) and after cnorm (which
    // xterm's description makes a steady cursor).
    if (report_.Blinking) bytes += *report_.Blinking ? kBlinkOn : kBlinkOff;
    return bytes;
}

// The modes go back at once, not once the output has drained (TCSADRAIN): a terminal that
// takes nothing would keep the program waiting there. Its output was already processed as it
// was written, so nothing sent changes meaning.
void TerminalSession::GiveBack(int boundMs) {
    WriteToTerminal(options_.OutputFd, GiveBackBytes(), {boundMs, false});
    if (haveModes_) tcsetattr(options_.InputFd, TCSANOW, &original_);
}

void TerminalSession::Suspend(int boundMs) {
    if (suspended_ || !started_) return;
    GiveBack(boundMs);
    suspended_ = true;
}

void TerminalSession::Resume() {
    if (!suspended_) return;
    if (haveModes_) tcgetattr(options_.InputFd, &original_);
    SetModes();
    UpdateSize();
    EnterModes();
    suspended_ = false;
}

TerminalSession::~TerminalSession() {
    if (!started_) return;
    if (!suspended_) GiveBack(kGiveBackBoundMs);
    UnloadTerminalDescription();
}

void TerminalSession::Bell() {
    std::string bell = CapabilityBytes("bel");
    Send(bell.empty() ? std::string_view("\a") : std::string_view(bell));
}

// An ending signal that waits stops the wait: the give-back, which waits regardless, follows.
void TerminalSession::Send(std::string_view bytes) const {
    WriteToTerminal(options_.OutputFd, bytes, {kSendBoundMs, true});
}

}  // namespace console
