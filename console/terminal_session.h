// Owns the terminal while the program runs: the ncurses screen (newterm .. endwin), the
// terminal modes found at start and the ones the program uses, and the extra modes it turns
// on (mouse wheel as arrow keys, cursor shapes). Every change is undone when the session
// ends, and also for a stop (SIGTSTP) until the program is continued.
#pragma once

#include <termios.h>

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "console/terminal_renderer.h"

struct screen;  // ncurses' SCREEN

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

class TerminalSession {
 public:
    // Nothing, and the reason in one line, when the program cannot have a terminal.
    static std::unique_ptr<TerminalSession> Open(const TerminalOptions& options,
                                                 std::string& whyNot);
    explicit TerminalSession(const TerminalOptions& options);  // not started yet: use Open
    ~TerminalSession();
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;

    // Gives the terminal back as it was found, and takes it again.
    void Suspend();
    void Resume();
    // Asks the terminal for its size and tells ncurses; the size as rows and columns.
    void UpdateSize();
    int Rows() const;
    int Columns() const;

    RendererSetup Setup() const { return setup_; }
    ColorMode Colors() const { return setup_.Colors; }
    int InputFd() const { return options_.InputFd; }
    int OutputFd() const { return options_.OutputFd; }

    // What undoes the session from a crash handler: bytes for the output and the modes.
    std::string RestoreBytes() const;
    const termios* OriginalModes() const { return haveModes_ ? &original_ : nullptr; }

    void Bell();
    // Writes bytes to the terminal after everything curses holds has gone out.
    void SendNow(std::string_view bytes);

 private:
    bool Start(std::string& whyNot);
    void SetModes();
    void SetUpColors(bool noColor);
    void EnterExtraModes();
    void LeaveExtraModes();
    void GiveBack();

    TerminalOptions options_;
    screen* screen_ = nullptr;
    std::FILE* output_ = nullptr;
    std::FILE* input_ = nullptr;
    termios original_{};
    bool haveModes_ = false;
    bool alternateScroll_ = false;  // the wheel sends Up and Down on the alternate screen
    std::string cursorStyleReset_;  // Se, or the default-shape request
    RendererSetup setup_;
    bool suspended_ = false;
};

}  // namespace console
