// The read-feed-check loop between the pty and the emulator.
#include "tests/e2e/program_run.h"

#include <algorithm>
#include <cstdlib>

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kSanitizerVariables[] = {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"};

// Short slices, so that a child that has ended is noticed without waiting for the deadline.
constexpr std::chrono::milliseconds kSlice = 20ms;

// Characters in UTF-8 text: every byte that does not continue a character.
int CountCharacters(std::string_view text) {
    return static_cast<int>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

}  // namespace

std::vector<std::string> ChildEnvironment(const Sandbox& sandbox, const SessionOptions& options) {
    std::vector<std::string> environment = {
        "HOME=" + sandbox.Home().string(),
        "PATH=" + sandbox.BinDirectory().string() + ":/usr/bin:/bin",
        "TERM=" + options.Term,
    };
    environment.insert(environment.end(), options.Locale.begin(), options.Locale.end());
    // A test's own NAME=value replaces the default of that name.
    for (const std::string& extra : options.ExtraEnvironment) {
        std::string name = extra.substr(0, extra.find('=') + 1);
        std::erase_if(environment, [&](const std::string& e) { return e.rfind(name, 0) == 0; });
    }
    environment.insert(environment.end(), options.ExtraEnvironment.begin(),
                       options.ExtraEnvironment.end());
    // The program asks the print scheduler about the destination when a print starts: unless a
    // test names one, that is a socket nobody listens on, never the machine's own scheduler.
    if (std::none_of(environment.begin(), environment.end(),
                     [](const std::string& e) { return e.rfind("CUPS_SERVER=", 0) == 0; })) {
        environment.push_back("CUPS_SERVER=" + (sandbox.Home() / "no-scheduler").string());
    }
    // A program built with the sanitizers reports its findings the way the test run asks.
    for (const char* name : kSanitizerVariables) {
        const char* value = std::getenv(name);
        if (value != nullptr) environment.push_back(std::string(name) + "=" + value);
    }
    return environment;
}

ProgramRun::ProgramRun(const Sandbox& sandbox, SessionOptions options)
    : options_(std::move(options)),
      screen_(options_.Size.Rows, options_.Size.Columns, options_.AlternateScreen),
      process_(options_.Command, ChildEnvironment(sandbox, options_),
               sandbox.WorkDirectory().string(), options_.Size) {
    screen_.Feed(options_.Before);
    // The terminal's answers to the program's queries go back to the program.
    screen_.SetReplySink([this](std::string_view reply) {
        if (!options_.PassesReply || options_.PassesReply(reply)) {
            process_.Write(std::string(reply));
        }
    });
}

void ProgramRun::Pump(std::chrono::milliseconds timeout) {
    std::string bytes = process_.Read(timeout);
    if (bytes.empty()) return;
    raw_ += bytes;
    screen_.Feed(bytes);
}

bool ProgramRun::WaitFor(const Condition& condition, std::chrono::milliseconds timeout) {
    auto deadline = Clock::now() + timeout;
    while (true) {
        if (condition(screen_)) return true;
        auto now = Clock::now();
        if (now >= deadline) return false;
        if (process_.Poll()) {
            // Whatever it wrote before it ended is already in the pty; take it all.
            Pump(0ms);
            return condition(screen_);
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
        Pump(std::min(left, kSlice));
    }
}

bool ProgramRun::WaitForText(int row, int column, std::string_view text,
                             std::chrono::milliseconds timeout) {
    int cells = CountCharacters(text);
    return WaitFor([&](const VtermScreen& s) { return s.Text(row, column, cells) == text; },
                   timeout);
}

bool ProgramRun::WaitForTextAnywhere(std::string_view text, std::chrono::milliseconds timeout) {
    return WaitFor([&](const VtermScreen& s) { return s.ScreenContains(text); }, timeout);
}

std::optional<ExitState> ProgramRun::WaitExit(std::chrono::milliseconds timeout) {
    auto deadline = Clock::now() + timeout;
    while (!process_.Poll() && Clock::now() < deadline) Pump(kSlice);
    if (process_.Poll()) {
        for (std::size_t before = raw_.size() + 1; before != raw_.size();) {
            before = raw_.size();
            Pump(0ms);
        }
    }
    return process_.Poll();
}

void ProgramRun::Settle(std::chrono::milliseconds time) {
    auto deadline = Clock::now() + time;
    while (Clock::now() < deadline) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        Pump(std::min(left, kSlice));
    }
}

void ProgramRun::Press(Key key) { process_.Write(BytesFor(key)); }

void ProgramRun::Type(std::string_view text) {
    for (char c : text) process_.Write(screen_.CharBytes(static_cast<unsigned char>(c)));
}

void ProgramRun::Resize(PtySize size) {
    screen_.Resize(size.Rows, size.Columns);
    process_.Resize(size);
}

std::string ProgramRun::Dump() {
    const auto& exit = process_.Poll();
    std::string state = exit ? exit->Describe() : "still running";
    return "TERM=" + options_.Term + ", child " + state + "\n" + screen_.Dump();
}

}  // namespace e2e
