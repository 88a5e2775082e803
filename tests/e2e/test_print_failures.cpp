// A print that fails says why, and a spooler that hangs never holds the user: the failed
// print's reason (what lp said last, its control bytes quoted) on standard error once the
// terminal has been given back, and Q, Escape or SIGTERM answered at once while the program
// waits for an lp that does not read or does not end, with no lp left behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>

#include "tests/e2e/manual_program.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr const char* kFaultLine = "THE PRINTER IS OUT OF PAPER OR YOU TURNED IT ";
constexpr const char* kStatusText = "-- PUSH   'Q'  TO EXIT PRINT --";
constexpr const char* kDocumentTitle = "[ MANUAL.TXT ]";
// The program answers within half a second; the tests leave room for a loaded machine, far
// below the ten seconds the spooler is given.
constexpr auto kAnswerBound = 1500ms;

void InstallLp(const Sandbox& sandbox, const std::string& body) {
    std::filesystem::path lp = sandbox.BinDirectory() / "lp";
    std::ofstream(lp, std::ios::trunc) << "#!/bin/sh\n" << body;
    ::chmod(lp.c_str(), 0755);
}

// A manual longer than the pipe to lp holds (64 KiB), so that an lp that never reads stalls
// the job's writes.
std::string LongManual() {
    std::string text;
    for (int k = 1; k <= 2000; ++k)
        text += "line " + std::to_string(k) + std::string(60, '=') + "\r\n";
    return text;
}

std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// What the program wrote after it gave the terminal back (the main screen restored last).
std::string AfterTheTerminal(const ProgramRun& session) {
    const std::string& raw = session.RawOutput();
    std::size_t restored = raw.rfind("\x1b[?1049l");
    return restored == std::string::npos ? raw : raw.substr(restored);
}

bool ProcessGone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

void ChoosePrint(ProgramRun& session, const std::string& choice) {
    session.Type("p");
    ASSERT_TRUE(session.WaitForTextAnywhere("1. Print complete manual.")) << session.Dump();
    session.Type(choice);
}

// Escape at the fault message (typed again until its tones are over), then Escape at the
// document; the program's exit.
void GiveUpAndLeave(ProgramRun& session) {
    ASSERT_TRUE(session.WaitForTextAnywhere(kFaultLine, 15s)) << session.Dump();
    for (int attempt = 0; attempt < 20; ++attempt) {
        session.Press(Key::Escape);
        if (session.WaitForTextAnywhere(kDocumentTitle, 500ms)) break;
    }
    ASSERT_TRUE(session.WaitForTextAnywhere(kDocumentTitle)) << session.Dump();
    session.Press(Key::Escape);
    auto exit = session.WaitExit();
    ASSERT_TRUE(exit && exit->Exited && exit->Code == 0) << session.Dump();
}

struct FailureCase {
    const char* Name;
    const char* Lp;  // the stand-in's script; nullptr: no lp on PATH; "real": the system's
    std::string Line;
};

TEST(PrintFailure, TheReasonIsNamedOnStandardErrorAfterTheEnd) {
    const FailureCase cases[] = {
        {"no lp", nullptr,
         "manual: ORDERFRM.TXT was not printed: cannot run lp: No such file or directory"},
        // No scheduler answers on the sandbox's socket: lp knows no destination.
        {"no default destination", "real",
         "manual: ORDERFRM.TXT was not printed: lp: Error - No default destination."},
        {"a refused job, its control bytes quoted",
         "printf 'lp: first complaint\\nlp: \\033[31mrefused\\a\\n\\n' >&2; exit 1\n",
         "manual: ORDERFRM.TXT was not printed: lp: first complaint lp: \\x1b[31mrefused\\x07"},
        {"an lp ended by a signal", "kill -KILL $$\n",
         "manual: ORDERFRM.TXT was not printed: lp was ended by signal 9 (Killed)"},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Sandbox sandbox;
        sandbox.Write("MANUAL.TXT", "a manual\r\n");
        sandbox.Write("ORDERFRM.TXT", "an order form\r\n");
        SessionOptions options = ManualOptions();
        std::filesystem::remove(sandbox.BinDirectory() / "lp");
        if (c.Lp == nullptr) {
            options.ExtraEnvironment.push_back("PATH=" + sandbox.BinDirectory().string());
        } else if (std::string(c.Lp) != "real") {
            InstallLp(sandbox, c.Lp);
        }
        ProgramRun session(sandbox, options);
        ASSERT_TRUE(session.WaitForTextAnywhere(kDocumentTitle)) << session.Dump();
        ChoosePrint(session, "2");
        GiveUpAndLeave(session);
        std::string after = AfterTheTerminal(session);
        EXPECT_NE(after.find(c.Line + "\r\n"), std::string::npos) << after;
        // One line for the one print that failed, and nothing on the screen before the end.
        EXPECT_EQ(after.find("was not printed"), after.rfind("was not printed")) << after;
    }
}

// A print that was put right after a fault was printed: nothing is said at the end.
TEST(PrintFailure, APrintThatSucceedsAfterAFaultIsNotNamed) {
    Sandbox sandbox;
    sandbox.Write("MANUAL.TXT", "a manual\r\n");
    sandbox.SetPrinterFailing(true);
    ProgramRun session(sandbox, ManualOptions());
    ASSERT_TRUE(session.WaitForTextAnywhere(kDocumentTitle)) << session.Dump();
    ChoosePrint(session, "1");
    ASSERT_TRUE(session.WaitForTextAnywhere(kFaultLine)) << session.Dump();
    sandbox.SetPrinterFailing(false);
    for (int attempt = 0; attempt < 20 && sandbox.CapturedJobs().empty(); ++attempt) {
        session.Type(" ");
        session.WaitForTextAnywhere(kDocumentTitle, 500ms);
    }
    ASSERT_EQ(sandbox.CapturedJobs().size(), 1u) << session.Dump();
    ASSERT_TRUE(session.WaitForTextAnywhere(kDocumentTitle)) << session.Dump();
    session.Press(Key::Escape);
    ASSERT_TRUE(session.WaitExit()) << session.Dump();
    EXPECT_EQ(session.RawOutput().find("was not printed"), std::string::npos);
}

struct HungCase {
    const char* Name;
    const char* Lp;      // writes its pid, then hangs
    bool LongJob;        // longer than the pipe: the writes stall, else the wait for lp's end
    const char* Answer;  // "q", "escape" or "SIGTERM"
};

// The answer reaches the program while it waits for the spooler: within the bound the print
// is over (the document is back, or the program has ended on SIGTERM) and lp is gone.
TEST(HungSpooler, KeysAndSignalsAreAnsweredAtOnceAndNoLpIsLeft) {
    const HungCase cases[] = {
        {"an lp that never reads, Q", "echo $$ > \"$HOME/lp.pid\"; exec sleep 600\n", true, "q"},
        {"an lp that ignores SIGTERM, Escape",
         "echo $$ > \"$HOME/lp.pid\"; trap '' TERM; exec sleep 600\n", true, "escape"},
        {"an lp that stops itself, Q", "echo $$ > \"$HOME/lp.pid\"; kill -STOP $$\n", true, "q"},
        {"an lp that never ends, Q", "echo $$ > \"$HOME/lp.pid\"; cat >/dev/null; exec sleep 600\n",
         false, "q"},
        {"an lp that never reads, SIGTERM",
         "echo $$ > \"$HOME/lp.pid\"; trap '' TERM; exec sleep 600\n", true, "SIGTERM"},
    };
    for (const HungCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Sandbox sandbox;
        sandbox.Write("MANUAL.TXT", c.LongJob ? LongManual() : "a manual\r\n");
        InstallLp(sandbox, c.Lp);
        ProgramRun session(sandbox, ManualOptions());
        ASSERT_TRUE(session.WaitForTextAnywhere(kDocumentTitle)) << session.Dump();
        ChoosePrint(session, "1");
        ASSERT_TRUE(session.WaitForTextAnywhere(kStatusText)) << session.Dump();
        std::filesystem::path pidFile = sandbox.Home() / "lp.pid";
        auto started = Clock::now();
        while (ReadFile(pidFile).empty() && Clock::now() - started < 5s) {
            std::this_thread::sleep_for(10ms);
        }
        pid_t lp = static_cast<pid_t>(std::stol("0" + ReadFile(pidFile)));
        ASSERT_GT(lp, 0);
        session.Settle(200ms);  // the program is waiting for lp by now
        auto asked = Clock::now();
        std::string answer = c.Answer;
        if (answer == "SIGTERM") {
            session.SendSignal(SIGTERM);
            ASSERT_TRUE(session.WaitExit(kAnswerBound)) << session.Dump();
        } else {
            if (answer == "q") session.Type("q");
            if (answer == "escape") session.Press(Key::Escape);
            ASSERT_TRUE(session.WaitForTextAnywhere(kDocumentTitle, kAnswerBound))
                << session.Dump();
            // Q ends the job as it stands: no fault, nothing said about it at the end.
            EXPECT_FALSE(session.Screen().ScreenContains(kFaultLine));
        }
        auto answered = Clock::now() - asked;
        std::cerr << c.Name << ": answered in "
                  << std::chrono::duration_cast<std::chrono::milliseconds>(answered).count()
                  << " ms\n";
        EXPECT_TRUE(ProcessGone(lp)) << "lp " << lp << " is still there";
        if (answer != "SIGTERM") {
            session.Press(Key::Escape);
            ASSERT_TRUE(session.WaitExit()) << session.Dump();
            EXPECT_EQ(session.RawOutput().find("was not printed"), std::string::npos);
        }
        if (!ProcessGone(lp)) ::kill(lp, SIGKILL);
    }
}

// Left alone, an lp that never reads is a printer fault after the spooler's time (a PC
// printer's time-out), and the end names it.
TEST(HungSpooler, AnLpThatNeverReadsIsAFaultAfterTenSeconds) {
    Sandbox sandbox;
    sandbox.Write("MANUAL.TXT", LongManual());
    InstallLp(sandbox, "echo $$ > \"$HOME/lp.pid\"; exec sleep 600\n");
    ProgramRun session(sandbox, ManualOptions());
    ASSERT_TRUE(session.WaitForTextAnywhere(kDocumentTitle)) << session.Dump();
    auto chosen = Clock::now();
    ChoosePrint(session, "1");
    ASSERT_TRUE(session.WaitForTextAnywhere(kFaultLine, 15s)) << session.Dump();
    EXPECT_GE(Clock::now() - chosen, 9s);
    pid_t lp = static_cast<pid_t>(std::stol("0" + ReadFile(sandbox.Home() / "lp.pid")));
    EXPECT_TRUE(lp > 0 && ProcessGone(lp));
    GiveUpAndLeave(session);
    EXPECT_NE(AfterTheTerminal(session).find("manual: MANUAL.TXT was not printed: lp took "
                                             "nothing of the job for 10 seconds\r\n"),
              std::string::npos)
        << AfterTheTerminal(session);
}

}  // namespace
}  // namespace e2e
