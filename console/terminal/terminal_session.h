// Owns the terminal while the program runs: its description (terminfo), the terminal modes
// found at start and the ones the program uses, and the modes it sends (the alternate screen,
// the keypad's application mode, the hidden cursor, the wheel as arrow keys). It asks the
// terminal at start for its cursor style and blinking and for the wheel's mode, and gives them
// back at the end. Every
// change is undone when the session ends, and also for a stop (SIGTSTP) until the program is
// continued; the screen is left blank in the terminal's own colours, the cursor at the top
// left, where a terminal without an alternate screen then shows the prompt.
#pragma once

#include <termios.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "console/terminal/common/terminal_capabilities.h"
#include "console/terminal/output/terminal_renderer.h"

namespace console {

struct TerminalOptions {
    int InputFd = 0;
    int OutputFd = 1;
    std::string TermName;  // empty: $TERM
    // A fixed size (both above 0), for output that is no terminal; else the terminal's own.
    int Rows = 0;
    int Columns = 0;
    bool RequireTerminal = true;  // refuse descriptors that are no terminal
};

// The questions asked of the terminal at start, and the answers that came.
struct CursorReport {
    std::optional<int> Style;             // DECSCUSR's parameter, as the terminal reported it
    std::optional<bool> Blinking;         // mode 12 set or reset
    std::optional<bool> AlternateScroll;  // mode 1007 set or reset before the program set it
};

// How long the give-back's bytes may wait for a terminal that takes nothing: at the end, and
// after an ending signal, which must end the program within a second with the replies waited
// for too.
inline constexpr int kGiveBackBoundMs = 2000;
inline constexpr int kGiveBackAfterSignalMs = 500;

class TerminalSession {
 public:
    // Nothing, and the reason in one line, when the program cannot have the terminal.
    static std::unique_ptr<TerminalSession> Open(const TerminalOptions& options,
                                                 std::string& whyNot);
    explicit TerminalSession(const TerminalOptions& options);  // not started yet: use Open
    ~TerminalSession();
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;

    // Gives the terminal back as it was found, waiting at most boundMs for it, and takes it
    // again.
    void Suspend(int boundMs = kGiveBackBoundMs);
    void Resume();
    // Asks the terminal for its size.
    void UpdateSize();
    int Rows() const { return rows_; }
    int Columns() const { return columns_; }

    RendererSetup Setup() const { return setup_; }
    TerminalControls Controls() const { return LoadTerminalControls(); }
    ColorMode Colors() const { return setup_.Colors; }
    int InputFd() const { return options_.InputFd; }
    int OutputFd() const { return options_.OutputFd; }

    // The answers to the start's questions are still to come: the terminal's reply to the
    // device attributes request, which it answers after the others, has not been seen.
    bool AwaitingReplies() const { return awaitingReplies_; }
    // The replies are waited for no more (they did not come in time).
    void StopAwaitingReplies();
    // A reply the terminal sent (taken from the keys by the key decoder).
    void TakeReply(std::string_view reply);
    const CursorReport& Report() const { return report_; }

    // What gives the terminal back: bytes for the output (also prepared for a crash handler)
    // and the modes.
    std::string GiveBackBytes() const;
    const termios* OriginalModes() const { return haveModes_ ? &original_ : nullptr; }

    void Bell();

 private:
    bool Start(std::string& whyNot);
    bool CanBeDriven(const std::string& term, std::string& whyNot) const;
    void SetModes();
    void SetUpColors();
    void EnterModes();
    void AskQuestions();
    void TakeModeReport(int mode, int state);
    void GiveBack(int boundMs);
    void Send(std::string_view bytes) const;

    TerminalOptions options_;
    bool started_ = false;
    termios original_{};
    bool haveModes_ = false;
    bool knowsAlternateScroll_ = false;  // the wheel can send Up and Down on the alternate screen
    bool alternateScrollSet_ = false;    // the program turned that on
    bool asksCursorStyle_ = false;
    bool asksAlternateScroll_ = false;
    bool awaitingReplies_ = false;
    CursorReport report_;
    RendererSetup setup_;
    int rows_ = 24;
    int columns_ = 80;
    bool suspended_ = false;
};

}  // namespace console
