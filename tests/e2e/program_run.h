// One program run as a user would see it: a pty of a chosen size, libvterm as the terminal, a
// clean environment and the sandbox's work directory. Waits are for screen conditions with a
// deadline, never for a fixed time.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/common/vterm_screen.h"
#include "tests/e2e/key_bytes.h"
#include "tests/e2e/pty_process.h"
#include "tests/e2e/sandbox.h"

namespace e2e {

using namespace std::chrono_literals;

constexpr std::chrono::milliseconds kPatience = 5s;

struct SessionOptions {
    std::vector<std::string> Command;  // argv; argv[0] is a path
    std::string Term = "xterm-256color";
    std::vector<std::string> Locale = {"LANG=C.UTF-8"};
    std::vector<std::string> ExtraEnvironment;
    PtySize Size;
    // The terminal: with or without an alternate screen, what it was sent before the program
    // started (a user's cursor style), and which of its replies reach the program (all, when
    // not set).
    bool AlternateScreen = true;
    std::string Before;
    std::function<bool(std::string_view reply)> PassesReply;
};

// The whole environment a child gets: HOME, PATH (the sandbox's bin first), TERM, the locale
// variables and the extras; nothing is inherited but the sanitizers' options (ASAN_OPTIONS,
// UBSAN_OPTIONS, LSAN_OPTIONS), where the test run has them.
std::vector<std::string> ChildEnvironment(const Sandbox& sandbox, const SessionOptions& options);

class ProgramRun {
 public:
    using Condition = std::function<bool(const VtermScreen&)>;

    ProgramRun(const Sandbox& sandbox, SessionOptions options);

    const VtermScreen& Screen() const { return screen_; }
    VtermScreen& Screen() { return screen_; }
    // Everything the child has written to the terminal so far.
    const std::string& RawOutput() const { return raw_; }
    const SessionOptions& Options() const { return options_; }
    pid_t Pid() const { return process_.Pid(); }

    // True as soon as the condition holds; false when the deadline passes or the child has
    // ended without it holding.
    bool WaitFor(const Condition& condition, std::chrono::milliseconds timeout = kPatience);
    // Waits until the text (UTF-8) stands at the row and column, both from 1.
    bool WaitForText(int row, int column, std::string_view text,
                     std::chrono::milliseconds timeout = kPatience);
    bool WaitForTextAnywhere(std::string_view text, std::chrono::milliseconds timeout = kPatience);
    // The exit state, once the child has ended within the deadline; its last output is read.
    std::optional<ExitState> WaitExit(std::chrono::milliseconds timeout = kPatience);
    // Reads for the given time; for checks that something does not happen.
    void Settle(std::chrono::milliseconds time);

    void Press(Key key);
    // Typed text, one key per character (ASCII).
    void Type(std::string_view text);
    void SendBytes(const std::string& bytes) { process_.Write(bytes); }
    void WriteFromElsewhere(const std::string& bytes) { process_.WriteFromElsewhere(bytes); }
    std::string BytesFor(Key key) { return KeyBytes(key, options_.Term, screen_); }

    void Resize(PtySize size);
    void SendSignal(int signal) { process_.SendSignal(signal); }
    // The terminal goes away (its emulator closed); see PtyProcess::CloseTerminal.
    void CloseTerminal() { process_.CloseTerminal(); }
    std::chrono::microseconds CpuTime() const { return process_.CpuTime(); }

    termios Modes() const { return process_.Modes(); }
    void SetModes(const termios& modes) { process_.SetModes(modes); }
    const termios& InitialModes() const { return process_.InitialModes(); }
    std::string TakeUnreadInput() { return process_.TakeUnreadInput(); }
    // A terminal that stops reading (a stalled link): whether the child has ended, looked at
    // without reading its output, and how much of that output waits unread.
    std::optional<ExitState> EndedWithoutReading() { return process_.Poll(); }
    int UnreadOutput() const { return process_.UnreadOutput(); }
    void SetNonBlocking(bool on) { process_.SetNonBlocking(on); }

    // The screen, the colours and how the child stands, for failure messages.
    std::string Dump();

 private:
    void Pump(std::chrono::milliseconds timeout);

    SessionOptions options_;
    VtermScreen screen_;
    PtyProcess process_;
    std::string raw_;
};

}  // namespace e2e
