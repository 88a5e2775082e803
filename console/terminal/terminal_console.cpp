// The terminal console: the key wait, the signals it acts on, and the way out.
#include "console/terminal/terminal_console.h"

#include <poll.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>

#include "console/terminal/input/terminfo_keys.h"

namespace console {
namespace {

std::int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Gives the terminal back if the program leaves through exit() while the console still
// holds it (the normal way out is the console's destructor).
TerminalSession* liveSession = nullptr;

void GiveBackAtExit() {
    if (liveSession) liveSession->Suspend();
}

InputEncoding EncodingOf(const TerminalSession& session) {
    return session.Setup().Unicode ? InputEncoding::Utf8 : InputEncoding::Latin1;
}

constexpr long kLongestEscapeDelayMs = 10'000;

// ESCDELAY, in milliseconds as curses reads it: the wait after an ESC for the rest of its key,
// for links that split keys. Without it (or with no number in it) the wait stays short, so
// that Escape acts at once.
std::int64_t EscapeDelayMs() {
    const char* value = std::getenv("ESCDELAY");
    if (value == nullptr || *value == '\0') return kEscapeTimeoutMs;
    char* end = nullptr;
    long delay = std::strtol(value, &end, 10);
    if (*end != '\0' || delay < 0) return kEscapeTimeoutMs;
    return std::min<long>(delay, kLongestEscapeDelayMs);
}

}  // namespace

TerminalConsole::TerminalConsole(std::unique_ptr<TerminalSignals> signals,
                                 std::unique_ptr<TerminalSession> session)
    : signals_(std::move(signals)),
      session_(std::move(session)),
      renderer_(session_->Setup(), session_->Controls(), session_->OutputFd()),
      decoder_(EncodingOf(*session_)),
      speaker_(session_->OutputFd(), [this] { session_->Bell(); }) {
    renderer_.SetTerminalSize(session_->Rows(), session_->Columns());
    inputNumber_ = wait_.Add(session_->InputFd());
    wait_.Add(signals_->WakeDescriptor());
    // A print that waits for the spooler still answers an ending signal, a stop, a resize,
    // a terminal that went away and the keys that stop it at once, not when the spooler reads
    // again or the stall limit is reached.
    printer_.SetWaitHook([this] {
        HandleSignals();
        ThrowIfTerminalGone();
        ThrowIfPrintStopped();
    });
    AddTerminfoKeys(decoder_);
    decoder_.SetEscapeDelay(EscapeDelayMs());
    decoder_.ExpectReplies(session_->AwaitingReplies());
    repliesDeadlineMs_ = NowMs() + kRepliesWaitMs;
    RefreshCrashRestore();
    static bool atExitRegistered = false;
    if (!atExitRegistered) atExitRegistered = std::atexit(GiveBackAtExit) == 0;
    liveSession = session_.get();
    previous_ = CurrentOrNull();
    SetCurrent(this);
}

TerminalConsole::~TerminalConsole() {
    // The program's last screen reaches the terminal before the terminal is given back.
    if (!lost_) {
        Present();
        AwaitReplies(repliesDeadlineMs_);
        // An ending signal that came meanwhile ends the program by itself, as anywhere else.
        if (signals_->EndingSignalWaits()) HandleSignals();
    }
    liveSession = nullptr;
    SetCurrent(previous_);
    // The session gives the terminal back next; the crash restore stays armed until the
    // signal handlers go, after it.
}

// What a crash handler sends depends on the size (the scroll region to reset).
void TerminalConsole::RefreshCrashRestore() {
    signals_->SetCrashRestore(session_->OutputFd(), session_->GiveBackBytes(),
                              session_->OriginalModes());
}

int TerminalConsole::AdapterCode() const {
    return session_->Colors() == ColorMode::Monochrome ? 1 : 7;
}

void TerminalConsole::Present() {
    if (lost_) return;
    HandleSignals();
    if (renderer_.Draw(Screen())) frameSent_ = true;
}

void TerminalConsole::PlayTone(int hertz, double ticks) { speaker_.Tone(hertz, ticks); }

// Signals noticed since the last look. A resize or a continue repaints everything; the
// program's state is not touched.
void TerminalConsole::HandleSignals() {
    SignalEvents events = signals_->Take();
    if (events.Ending != 0) {
        // No lp outlives the program.
        printer_.DiscardJob();
        GiveTerminalBack(kGiveBackAfterSignalMs);
        TerminalSignals::DieOf(events.Ending);
    }
    if (events.StopRequested) {
        StopAndContinue();
    } else if (events.Continued) {
        // Continued after a stop that was not the program's own (SIGSTOP cannot be caught):
        // the terminal was not given back, and whoever had it meanwhile may have changed its
        // modes or its size. It is given back and taken again, as after a stop of its own.
        GiveTerminalBack(kGiveBackBoundMs);
        TakeTerminalAgain();
    }
    if (events.Resized) {
        session_->UpdateSize();
        renderer_.SetTerminalSize(session_->Rows(), session_->Columns());
        renderer_.Invalidate();
        RefreshCrashRestore();
    }
    if (events.Resized || events.StopRequested || events.Continued) renderer_.Draw(Screen());
}

// Gives the terminal back, stops, and takes it again once continued. Coming back, the whole
// screen is painted afresh.
//
// The continue that woke the program is this one, and is dealt with here. An ending signal that
// came while it was stopped (a shell's kill sends it to a stopped job just before SIGCONT) ends
// the program now, before it takes the terminal again.
void TerminalConsole::StopAndContinue() {
    GiveTerminalBack(kGiveBackBoundMs);
    // One that came while the terminal was given back (its answers awaited, or a full
    // terminal waited for) ends the program instead of the stop.
    if (signals_->EndingSignalWaits()) TerminalSignals::DieOf(signals_->Take().Ending);
    signals_->StopProcess();
    SignalEvents meanwhile = signals_->Take();
    if (meanwhile.Ending != 0) TerminalSignals::DieOf(meanwhile.Ending);
    TakeTerminalAgain();
}

// The replies and the give-back each get at most boundMs (the replies no longer than their
// own deadline).
void TerminalConsole::GiveTerminalBack(int boundMs) {
    if (!lost_) AwaitReplies(std::min(repliesDeadlineMs_, NowMs() + boundMs));
    session_->Suspend(boundMs);
}

// The program's modes, the alternate screen and the terminal's size, read again.
void TerminalConsole::TakeTerminalAgain() {
    session_->Resume();
    renderer_.SetTerminalSize(session_->Rows(), session_->Columns());
    renderer_.Invalidate();
    RefreshCrashRestore();
}

std::string TerminalConsole::ReadKeyNoWait() {
    if (lost_) throw TerminalLost{};
    HandleSignals();
    WaitForInput(0);
    std::optional<std::string> key = NextKey();
    // A key whose first bytes have come is already waiting: a lone Escape is told from the
    // start of a sequence only once its short delay is over, so it is settled here instead of
    // being reported as no key (a keyboard that is being emptied must see it).
    // Signals are taken between the waits: one left untaken keeps the wait from waiting.
    while (!key) {
        auto deadline = NextDeadline();
        if (!deadline) break;
        HandleSignals();
        WaitForInput(static_cast<int>(std::max<std::int64_t>(0, *deadline - NowMs() + 1)));
        key = NextKey();
    }
    return key ? *key : std::string();
}

// Waits in the kernel for a byte, a signal or the end of an unfinished key sequence.
//
// While the terminal is too small and shows the notice, keys are still delivered: the user
// sees that the program waits for the terminal, not for a key, and whatever is typed is typed
// on purpose (Escape still leaves the program). Holding keys back instead would let a burst
// of blind keys act all at once when the screen comes back.
std::string TerminalConsole::ReadKeyWaiting() {
    if (lost_) throw TerminalLost{};
    while (true) {
        HandleSignals();
        // Bytes held back past the escape delay are judged only once nothing more of them is
        // waiting unread: the keys before them may have kept the program busy that long.
        if (auto deadline = decoder_.Deadline(); deadline && NowMs() >= *deadline) {
            WaitForInput(0);
        }
        if (auto key = NextKey()) return *key;
        int timeoutMs = -1;
        if (auto deadline = NextDeadline()) {
            timeoutMs = static_cast<int>(std::max<std::int64_t>(0, *deadline - NowMs() + 1));
        }
        WaitForInput(timeoutMs);
    }
}

// A signal's wake byte is read by HandleSignals, after the wait.
//
// A wait without a deadline is the read itself, as long as the terminal lets reads wait: the
// key's byte wakes the program inside the read, which is the quickest way from a key to its
// frame.
//
// Looks that do not wait come one after another while the index is built, right after the
// first frame: the CPU is given up after a frame and at least every kGiveUpEvery, so that the
// pseudo-terminal's kernel side, which waits for this CPU, passes the frame on at once
// (measured: without it the first screen of 699 and 5,000 lines took a third longer).
void TerminalConsole::WaitForInput(int timeoutMs) {
    const bool framed = std::exchange(frameSent_, false);
    if (timeoutMs == 0) {
        auto now = std::chrono::steady_clock::now();
        if (framed || now - lastGiveUp_ >= kGiveUpEvery) {
            sched_yield();
            lastGiveUp_ = now;
        }
    }
    if (timeoutMs < 0) {
        KeyRead got = ReadTerminal();
        if (got == KeyRead::Bytes || got == KeyRead::Signalled) return;
        if (got != KeyRead::NotBlocking) LoseTerminal();
    }
    DescriptorWait::Ready ready;
    if (!wait_.Wait(timeoutMs, ready)) LoseTerminal();
    const std::uint32_t input = 1u << inputNumber_;
    if (ready.Readable & input) {
        KeyRead got = ReadTerminal();
        if (got == KeyRead::EndOfFile || got == KeyRead::Failed) LoseTerminal();
    } else if (ready.HungUp & input) {
        LoseTerminal();
    }
}

// Looks at the terminal without reading from it: keys typed meanwhile stay for the key reads.
void TerminalConsole::ThrowIfTerminalGone() {
    pollfd input{session_->InputFd(), POLLIN, 0};
    if (poll(&input, 1, 0) > 0 && (input.revents & (POLLHUP | POLLERR | POLLNVAL))) {
        LoseTerminal();
    }
}

// The keys typed while the spooler is waited for: Q or Escape among them stops the print; the
// rest are thrown away, as the print job throws away every key but Q.
void TerminalConsole::ThrowIfPrintStopped() {
    WaitForInput(0);
    while (std::optional<std::string> key = NextKey()) {
        if (*key == "q" || *key == "Q" || *key == "\x1b") throw PrintStopped{};
    }
}

// Nobody is at the terminal (end of file, or EIO after a hang-up): the program is told so, and
// nothing more is read or drawn.
void TerminalConsole::LoseTerminal() {
    lost_ = true;
    throw TerminalLost{};
}

// The one read of the terminal: what comes goes to the key decoder. It waits in the kernel
// until a byte or a signal comes, unless the terminal is readable already.
KeyRead TerminalConsole::ReadTerminal() {
    std::array<char, 256> bytes;  // only what the read gives is looked at
    KeyReadResult got = signals_->ReadUntilSignal(session_->InputFd(), bytes.data(), bytes.size());
    if (got.What == KeyRead::Bytes) {
        decoder_.Feed(std::string_view(bytes.data(), got.Count), NowMs());
    }
    return got.What;
}

// The earliest moment the keys are to be looked at again without a byte coming: the decoder's,
// or the end of the wait for replies, after which a held ESC is Escape at once.
std::optional<std::int64_t> TerminalConsole::NextDeadline() const {
    auto deadline = decoder_.Deadline();
    if (session_->AwaitingReplies() && deadline) return std::min(*deadline, repliesDeadlineMs_);
    return deadline;
}

// The next key; the terminal's replies among the bytes go to the session.
std::optional<std::string> TerminalConsole::NextKey() {
    const std::int64_t now = NowMs();
    if (session_->AwaitingReplies() && now >= repliesDeadlineMs_) {
        session_->StopAwaitingReplies();
        decoder_.ExpectReplies(false);
    }
    std::optional<std::string> key = decoder_.Next(now);
    bool taken = false;
    for (const std::string& reply : decoder_.TakeReplies()) {
        session_->TakeReply(reply);
        taken = true;
    }
    if (taken) {
        decoder_.ExpectReplies(session_->AwaitingReplies());
        RefreshCrashRestore();
    }
    return key;
}

// The answers to the start's questions are waited for before the terminal is given back, so
// that none reaches the shell and each is used: up to the answer to the device attributes,
// which comes last, or until deadlineMs (a slow link takes 300 ms and more). Those that came
// before, behind keys not yet read, are taken first. Keys typed meanwhile are dropped: they
// were meant for this program, which is ending. An ending signal ends the wait (the signal's
// wake byte is watched until some signal has come; one that ends nothing is waited past).
void TerminalConsole::AwaitReplies(std::int64_t deadlineMs) {
    nfds_t watched = 2;
    while (true) {
        while (NextKey()) {
        }
        if (!session_->AwaitingReplies() || signals_->EndingSignalWaits()) return;
        std::int64_t left = deadlineMs - NowMs();
        if (left <= 0) return;
        std::array<pollfd, 2> fds{pollfd{session_->InputFd(), POLLIN, 0},
                                  pollfd{signals_->WakeDescriptor(), POLLIN, 0}};
        if (poll(fds.data(), watched, static_cast<int>(left)) < 0 && errno != EINTR) return;
        if (fds[1].revents != 0) watched = 1;
        const pollfd& input = fds[0];
        if (input.revents & POLLIN) {
            KeyRead got = ReadTerminal();
            if (got == KeyRead::EndOfFile || got == KeyRead::Failed) return;
        } else if (input.revents & (POLLHUP | POLLERR | POLLNVAL)) {
            return;
        }
    }
}

std::unique_ptr<Console> OpenTerminal(std::string& whyNot) {
    return OpenTerminalConsole(TerminalOptions{}, whyNot);
}

std::unique_ptr<TerminalConsole> OpenTerminalConsole(const TerminalOptions& options,
                                                     std::string& whyNot) {
    auto signals = std::make_unique<TerminalSignals>();
    if (signals->WakeDescriptor() < 0) {
        whyNot = std::string("no pipe could be made for the signals: ") + std::strerror(errno);
        return nullptr;
    }
    auto session = TerminalSession::Open(options, whyNot);
    if (!session) return nullptr;
    return std::make_unique<TerminalConsole>(std::move(signals), std::move(session));
}

}  // namespace console
