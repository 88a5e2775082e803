// Runs of the program brought to the places where it waits.
#include "tests/e2e/waiting_places.h"

#include <signal.h>

#include <filesystem>
#include <fstream>

#include "tests/e2e/hostile_support.h"
#include "tests/e2e/manual_program.h"

namespace e2e {
namespace {

// Starts the program in a sandbox with a spooler script that only sleeps, then drives it by keys
// to a chosen waiting point. The constructor puts the files in place before the session starts.
// Reach waits for each expected screen before sending the next key and returns a reason at the
// first wait that fails. Printing goes through the print menu and then waits until the program is
// blocked.
constexpr std::string_view kStuckLp =
    "#!/bin/sh\n"
    "echo $$ > \"$HOME/stuck-lp.pid\"\n"
    "exec sleep 60\n";

// More than the 64 KiB a pipe holds, in lines the print job reads whole.
constexpr int kManualLines = 3000;

}  // namespace

const char* MomentName(Moment moment) {
    switch (moment) {
        case Moment::Viewer:
            return "Viewer";
        case Moment::SearchPrompt:
            return "SearchPrompt";
        case Moment::PrintMenu:
            return "PrintMenu";
        case Moment::Printing:
            return "Printing";
        case Moment::ErrorScreen:
            // Leaves the switch for the final return, so the function returns a name on every
            // path.
            break;
    }
    return "ErrorScreen";
}

WaitingRun::WaitingRun(Moment moment, std::vector<std::string> commandPrefix, std::string term)
    : moment_(moment) {
    // The error screen depends on the manual being absent, so no file is written and manual_ stays
    // empty.
    if (moment != Moment::ErrorScreen) {
        manual_ = NumberedDocument(kManualLines);
        sandbox_.Write("MANUAL.TXT", manual_);
    }
    InstallLp(sandbox_, kStuckLp);
    SessionOptions options = ManualOptions(std::move(term));
    // The program's own command follows the prefix as its arguments; an empty prefix starts it
    // directly.
    commandPrefix.insert(commandPrefix.end(), options.Command.begin(), options.Command.end());
    options.Command = commandPrefix;
    session_.emplace(sandbox_, options);
}

WaitingRun::~WaitingRun() {
    std::ifstream pidFile(sandbox_.Home() / "stuck-lp.pid");
    // The script's exec keeps the shell's process id, so the number in the file is that of sleep.
    // Without a readable number nothing is signalled, which matters because kill with 0 would hit
    // the tests' own process group.
    if (pid_t pid = 0; pidFile >> pid) ::kill(pid, SIGKILL);
}

pid_t WaitingRun::Program() const {
    pid_t pid = session_->Pid();
    std::error_code error;
    // With the error code, an unreadable link gives an empty path instead of an exception, and the
    // search goes on to the child.
    auto exe = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", error);
    if (exe == std::filesystem::path(MANUAL_BINARY)) return pid;
    return ChildOf(pid).value_or(pid);
}

std::string WaitingRun::Reach() {
    ProgramRun& s = *session_;
    if (moment_ == Moment::ErrorScreen) {
        bool shown = s.WaitFor([](const VtermScreen& screen) {
            return ErrorScreenShown(screen, ErrorLines::MissingManual);
        });
        return shown ? "" : "no error screen";
    }
    auto lines = ViewerLines(manual_, 30);
    auto window = [&](std::size_t first) {
        // first counts from 0 and is captured by value, since the returned check outlives this
        // call.
        return [&lines, first](const VtermScreen& screen) {
            return FrameShown(screen) && WindowDifference(screen, lines, first).empty();
        };
    };
    if (!s.WaitFor(window(0))) return "no first page";
    // A one-line scroll: the terminal moves the window's rows.
    s.Press(Key::Down);
    if (!s.WaitFor(window(1))) return "Down did not scroll";
    if (moment_ == Moment::SearchPrompt) {
        s.Press(Key::F3);
        if (!s.WaitForText(6, 11, " Enter Search Text: ")) return "no search prompt";
        s.Type("abc");
        if (!s.WaitForText(6, 32, "abc")) return "the typed text did not show";
    }
    if (moment_ == Moment::PrintMenu || moment_ == Moment::Printing) {
        s.Type("p");
        if (!s.WaitForText(8, 10, "1. Print complete manual.")) return "no print menu";
    }
    return moment_ == Moment::Printing ? ReachPrinting() : "";
}

std::string WaitingRun::ReachPrinting() {
    ProgramRun& s = *session_;
    s.Type("1");
    if (!s.WaitForText(25, 1, " (v 1.00) VESPERLINE")) return "no print status line";
    // Blocked on the full pipe: asleep, with lp started.
    pid_t program = Program();
    // Both conditions are needed: a process waiting for a key sleeps too, and a child alone does
    // not show that writing has stopped.
    bool blocked = s.WaitFor(
        [program](const VtermScreen&) { return ChildOf(program) && ProcessState(program) == 'S'; });
    return blocked ? "" : "the print did not block on the spooler";
}

}  // namespace e2e
