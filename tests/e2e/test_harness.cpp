// The harness itself, against /bin/sh and small tools: the screen it reads, the keys it sends,
// the child's environment, exit, signals, resizing, and the stand-in print spooler.
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>

#include "tests/e2e/program_run.h"

namespace e2e {
namespace {

SessionOptions Shell(const std::string& script) {
    SessionOptions options;
    options.Command = {"/bin/sh", "-c", script};
    return options;
}

TEST(Harness, ReadsCharactersAndColoursCellByCell) {
    Sandbox sandbox;
    // SGR 37 and 44 give palette colours 7 and 4, while the bright codes 97 and 104 give 15 and
    // 12. The last two bytes, octal 303 251, are one UTF-8 character and so fill one cell, column
    // 4.
    ProgramRun session(
        sandbox,
        Shell(R"(printf '\033[1;37;44mA\033[0m\033[97;104mB\033[0m\033(0q\033(B\303\251')"));
    // The é is printed last, so once it shows, the three cells before it are final.
    ASSERT_TRUE(session.WaitForText(1, 4, "é")) << session.Dump();
    ScreenCell a = session.Screen().Cell(1, 1);
    EXPECT_EQ(a.Char, U'A');
    EXPECT_EQ(a.Foreground, (TermColour{false, 7}));
    EXPECT_EQ(a.Background, (TermColour{false, 4}));
    EXPECT_TRUE(a.Bold);
    ScreenCell b = session.Screen().Cell(1, 2);
    EXPECT_EQ(b.Foreground, (TermColour{false, 15}));
    EXPECT_EQ(b.Background, (TermColour{false, 12}));
    EXPECT_FALSE(b.Bold);
    // DEC special graphics: 'q' is the horizontal line.
    EXPECT_EQ(session.Screen().Cell(1, 3).Char, U'\u2500');
    // A cell nobody wrote to holds character 0, not a blank; Shown() turns that into a space for
    // comparing text.
    ScreenCell untouched = session.Screen().Cell(1, 5);
    EXPECT_EQ(untouched.Char, 0u);
    EXPECT_EQ(untouched.Shown(), U' ');
    EXPECT_TRUE(untouched.Foreground.Default);
    EXPECT_TRUE(untouched.Background.Default);
}

TEST(Harness, FollowsTheAlternateScreenAndTheCursor) {
    Sandbox sandbox;
    // The read holds the script in the alternate screen until Enter comes; without it the switch
    // back could happen before the test has looked.
    ProgramRun session(sandbox,
                       Shell(R"(printf MAIN; printf '\033[?1049h\033[H\033[?25lALT'; read x;)"
                             R"( printf '\033[?1049l\033[?25h')"));
    ASSERT_TRUE(session.WaitForText(1, 1, "ALT")) << session.Dump();
    EXPECT_TRUE(session.Screen().AltScreen());
    EXPECT_FALSE(session.Screen().CursorVisible());
    EXPECT_FALSE(session.Screen().ScreenContains("MAIN"));
    session.Press(Key::Enter);
    ASSERT_TRUE(session.WaitExit()) << session.Dump();
    // MAIN was printed before the switch, so finding it again shows that leaving the alternate
    // screen restored the main one.
    EXPECT_EQ(session.Screen().Text(1, 1, 4), "MAIN") << session.Dump();
    EXPECT_FALSE(session.Screen().AltScreen());
    EXPECT_TRUE(session.Screen().CursorVisible());
}

// The child reads three key bytes raw and shows them in hex, first in application cursor-key
// mode, then in normal mode: the harness must send what a terminal sends in each mode.
TEST(Harness, SendsCursorKeysInTheModeTheProgramSet) {
    Sandbox sandbox;
    // Raw mode hands over bytes without waiting for a line end, and dd takes exactly the three
    // bytes of one cursor key. Up is ESC O A (1b 4f 41) in application mode and ESC [ A (1b 5b 41)
    // in normal mode.
    ProgramRun session(sandbox, Shell(R"(stty raw -echo; show() { dd bs=1 count=3 2>/dev/null)"
                                      R"( | od -An -tx1; }; printf '\033[?1hAPP'; show;)"
                                      R"( printf '\033[?1lNORMAL'; show)"));
    // The mode change precedes APP in the output, so the harness has already seen it when the text
    // shows. NORMAL serves the second key press in the same way.
    ASSERT_TRUE(session.WaitForTextAnywhere("APP")) << session.Dump();
    session.Press(Key::Up);
    ASSERT_TRUE(session.WaitForTextAnywhere("1b 4f 41")) << session.Dump();
    ASSERT_TRUE(session.WaitForTextAnywhere("NORMAL")) << session.Dump();
    session.Press(Key::Up);
    ASSERT_TRUE(session.WaitForTextAnywhere("1b 5b 41")) << session.Dump();
}

TEST(Harness, GivesTheChildOnlyItsOwnEnvironmentAndDirectory) {
    Sandbox sandbox;
    SessionOptions options;
    // pwd fills row 1, and env then replaces the shell and lists one variable to a row from row 2
    // on.
    options.Command = {"/bin/sh", "-c", "pwd; exec /usr/bin/env"};
    options.Term = "linux";
    options.Locale = {"LANG=C"};
    ProgramRun session(sandbox, options);
    ASSERT_TRUE(session.WaitExit()) << session.Dump();
    std::set<std::string> shown;
    for (int row = 2; row <= session.Screen().Rows(); ++row) {
        std::string text = session.Screen().RowText(row);
        // On a blank row the search returns npos, and adding 1 wraps it to 0, so the whole row is
        // erased and then skipped.
        text.erase(text.find_last_not_of(' ') + 1);
        if (!text.empty()) shown.insert(text);
    }
    // The blank after the path makes sure that the directory's name ends there and is not just the
    // start of a longer one.
    EXPECT_EQ(session.Screen().RowText(1).find(sandbox.WorkDirectory().string() + " "), 0u)
        << session.Dump();
    // sh adds PWD for the program it runs; nothing else may come from outside but the
    // sanitizers' options of the test run.
    std::set<std::string> expected = {"HOME=" + sandbox.Home().string(),
                                      "PATH=" + sandbox.BinDirectory().string() + ":/usr/bin:/bin",
                                      "TERM=linux",
                                      "LANG=C",
                                      "PWD=" + sandbox.WorkDirectory().string(),
                                      "CUPS_SERVER=" + (sandbox.Home() / "no-scheduler").string()};
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
        const char* value = std::getenv(name);
        if (value != nullptr) expected.insert(std::string(name) + "=" + value);
    }
    // Comparing whole sets ignores the order env prints in, yet fails on a missing variable as
    // well as on an extra one.
    EXPECT_EQ(shown, expected) << session.Dump();
}

TEST(Harness, ReportsExitStatusAndDeathBySignal) {
    Sandbox sandbox;
    {
        ProgramRun session(sandbox, Shell("exit 3"));
        auto exit = session.WaitExit();
        ASSERT_TRUE(exit);
        EXPECT_TRUE(exit->Exited);
        EXPECT_EQ(exit->Code, 3);
    }
    // With exec, sleep takes over the shell's process, so the signal reaches the very process
    // whose end is reported.
    ProgramRun session(sandbox, Shell("printf READY; exec sleep 30"));
    ASSERT_TRUE(session.WaitForTextAnywhere("READY")) << session.Dump();
    session.SendSignal(SIGTERM);
    auto exit = session.WaitExit();
    ASSERT_TRUE(exit);
    EXPECT_TRUE(exit->Signalled) << exit->Describe();
    EXPECT_EQ(exit->Signal, SIGTERM);
}

TEST(Harness, ResizesTheTerminalAndSignalsTheChild) {
    Sandbox sandbox;
    // A shell runs a trap only after its foreground command ends, so the short sleeps let the new
    // size appear soon after the signal.
    ProgramRun session(sandbox,
                       Shell("trap 'stty size' WINCH; stty size; while :; do sleep 0.02; done"));
    ASSERT_TRUE(session.WaitForTextAnywhere("25 80")) << session.Dump();
    session.Resize({30, 100});
    ASSERT_TRUE(session.WaitForTextAnywhere("30 100")) << session.Dump();
    EXPECT_EQ(session.Screen().Rows(), 30);
    EXPECT_EQ(session.Screen().Columns(), 100);
}

// The pty's modes and its unread input are still there to be read after the child has gone,
// so a program that leaves the terminal in a changed mode is caught.
TEST(Harness, KeepsTheTerminalModesAndUnreadInputPastTheChild) {
    Sandbox sandbox;
    // The script never reads its input, and it stays alive until the file "go" exists, so the
    // bytes are sent while it still runs and are left unread.
    ProgramRun session(sandbox,
                       Shell("stty -echo; printf READY; while [ ! -e go ]; do sleep 0.01; done"));
    termios before = session.Modes();
    ASSERT_TRUE(session.WaitForTextAnywhere("READY")) << session.Dump();
    session.SendBytes("xyz");
    sandbox.Write("go", "");
    ASSERT_TRUE(session.WaitExit()) << session.Dump();
    EXPECT_TRUE(before.c_lflag & ECHO);
    EXPECT_FALSE(session.Modes().c_lflag & ECHO);
    EXPECT_EQ(session.TakeUnreadInput(), "xyz");
    // Looked at once more because fetching the unread input must not bring echo back.
    EXPECT_FALSE(session.Modes().c_lflag & ECHO);
}

TEST(Harness, GivesUpWaitingWhenTheScreenNeverMatches) {
    Sandbox sandbox;
    ProgramRun running(sandbox, Shell("printf READY; exec sleep 30"));
    // The child sleeps far longer than 300 ms, so here the wait runs out with the program still
    // alive.
    EXPECT_FALSE(running.WaitForTextAnywhere("NEVER", 300ms)) << running.Dump();
    EXPECT_TRUE(running.Screen().ScreenContains("READY"));
    ProgramRun ended(sandbox, Shell("printf DONE"));
    EXPECT_FALSE(ended.WaitForTextAnywhere("NEVER")) << ended.Dump();
    EXPECT_TRUE(ended.Screen().ScreenContains("DONE"));
}

TEST(Harness, StandInSpoolerKeepsJobsAndCanRefuseThem) {
    Sandbox sandbox;
    {
        // A pipeline's status is that of its last command, so rc is what lp returned. The first
        // job carries five bytes, among them CR LF and 0x80, to show that they are kept unchanged.
        // With -s no request line is printed, which puts the second rc directly on row 3.
        ProgramRun session(sandbox, Shell(R"(printf 'a\r\n\200b' | lp -o raw; echo "rc=$?";)"
                                          R"( printf z | lp -s; echo "rc=$?")"));
        ASSERT_TRUE(session.WaitExit()) << session.Dump();
        EXPECT_EQ(session.Screen().Text(1, 1, 32), "request id is fake-1 (1 file(s))");
        EXPECT_EQ(session.Screen().Text(2, 1, 5), "rc=0 ");
        EXPECT_EQ(session.Screen().Text(3, 1, 5), "rc=0 ") << session.Dump();
    }
    auto jobs = sandbox.CapturedJobs();
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(jobs[0].Bytes, "a\r\n\200b");
    EXPECT_EQ(jobs[0].Arguments, (std::vector<std::string>{"-o", "raw"}));
    EXPECT_EQ(jobs[1].Bytes, "z");
    sandbox.SetPrinterFailing(true);
    ProgramRun refused(sandbox, Shell(R"(printf q | lp; echo "rc=$?")"));
    ASSERT_TRUE(refused.WaitExit()) << refused.Dump();
    EXPECT_EQ(refused.Screen().Text(1, 1, 9), "lp: Error") << refused.Dump();
    EXPECT_EQ(refused.Screen().Text(2, 1, 5), "rc=1 ") << refused.Dump();
    // The refused job leaves no capture, so the count stays at the two earlier ones.
    EXPECT_EQ(sandbox.CapturedJobs().size(), 2u);
}

}  // namespace
}  // namespace e2e
