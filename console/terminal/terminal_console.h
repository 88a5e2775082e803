// The console on the real terminal: the text screen drawn by its own renderer, keys read from the
// terminal and decoded to DOS key values, print jobs to the spooler and tones on the speaker
// or the bell. Opening it takes the terminal over and makes it the current console; its end
// gives the terminal back exactly as it was found.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "console/console.h"
#include "console/devices/speaker.h"
#include "console/devices/spooler_printer.h"
#include "console/terminal.h"
#include "console/terminal/descriptor_wait.h"
#include "console/terminal/input/key_decoder.h"
#include "console/terminal/output/terminal_renderer.h"
#include "console/terminal/terminal_session.h"
#include "console/terminal/terminal_signals.h"

namespace console {

class TerminalConsole : public Console {
 public:
    TerminalConsole(std::unique_ptr<TerminalSignals> signals,
                    std::unique_ptr<TerminalSession> session);
    ~TerminalConsole() override;

    // 1 (monochrome) where the terminal shows no colour or NO_COLOR asks for none, else 7.
    int AdapterCode() const override;
    void Present() override;
    void RepaintDisplay() override { renderer_.Invalidate(); }

 protected:
    std::string ReadKeyNoWait() override;
    std::string ReadKeyWaiting() override;
    PrinterDevice& Printer() override { return printer_; }
    void PlayTone(int hertz, double ticks) override;

 private:
    void HandleSignals();
    void StopAndContinue();
    void GiveTerminalBack(int boundMs);
    void TakeTerminalAgain();
    void WaitForInput(int timeoutMs);
    void ThrowIfTerminalGone();
    void ThrowIfPrintStopped();
    [[noreturn]] void LoseTerminal();
    KeyRead ReadTerminal();
    std::optional<std::int64_t> NextDeadline() const;
    void RefreshCrashRestore();
    std::optional<std::string> NextKey();
    void AwaitReplies(std::int64_t deadlineMs);

    std::unique_ptr<TerminalSignals> signals_;
    std::unique_ptr<TerminalSession> session_;
    TerminalRenderer renderer_;
    KeyDecoder decoder_;
    SpoolerPrinter printer_;
    Speaker speaker_;
    Console* previous_ = nullptr;
    bool lost_ = false;
    bool frameSent_ = false;  // since the last wait
    static constexpr std::chrono::microseconds kGiveUpEvery{200};
    std::chrono::steady_clock::time_point lastGiveUp_{};
    std::int64_t repliesDeadlineMs_ = 0;  // the replies to the start's questions are given up then
    // The key wait's descriptors: the terminal and the signals' wake pipe.
    DescriptorWait wait_;
    int inputNumber_ = -1;
};

// The same over given descriptors, a given TERM and, where the output is no terminal, a given
// size (for measuring what is sent).
std::unique_ptr<TerminalConsole> OpenTerminalConsole(const TerminalOptions& options,
                                                     std::string& whyNot);

}  // namespace console
