// The places where the program waits for the user or for the spooler, and a run of the program
// brought to one of them: the viewer (after a one-line scroll), the search prompt (with text
// typed), the print menu, a print that the spooler never reads, and the error screen.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/program_run.h"

namespace e2e {

enum class Moment { Viewer, SearchPrompt, PrintMenu, Printing, ErrorScreen };

const char* MomentName(Moment moment);
inline constexpr Moment kMoments[] = {Moment::Viewer, Moment::SearchPrompt, Moment::PrintMenu,
                                      Moment::Printing, Moment::ErrorScreen};

// A manual of 3000 lines (none for the error screen: it is the missing manual's), and a
// spooler that takes the job but never reads it, so that a print blocks once the pipe is full.
// The stuck spooler is killed when the run ends.
class WaitingRun {
 public:
    // The program is started through commandPrefix (a shell, say), or directly.
    explicit WaitingRun(Moment moment, std::vector<std::string> commandPrefix = {},
                        std::string term = "xterm-256color");
    ~WaitingRun();
    WaitingRun(const WaitingRun&) = delete;
    WaitingRun& operator=(const WaitingRun&) = delete;

    ProgramRun& Session() { return *session_; }
    // The manual's bytes (none for the error screen).
    const std::string& Manual() const { return manual_; }
    // The program's own process: the session's, or its child where a shell runs it as a job.
    pid_t Program() const;
    // Brings the program to the moment; "" when it got there, else what went wrong.
    std::string Reach();

 private:
    std::string ReachPrinting();

    Moment moment_;
    Sandbox sandbox_;
    std::string manual_;
    std::optional<ProgramRun> session_;
};

}  // namespace e2e
