// The terminal's answers to the start's questions and what the program gives back from them,
// read from the bytes it sends (the tests' emulator answers some questions kindlier than real
// terminals, and others not at all, so the answers are chosen here): the cursor style each
// report names, mode 1007 as it was, replies that come late or behind a typed-ahead Escape, and
// the start's own bytes (flow control off, the scroll region reset).
#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "tests/e2e/manual_program.h"
#include "tests/e2e/screen_checks.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

// xterm 379's own answer, features and all.
constexpr std::string_view kDeviceAttributes = "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c";

// The terminal answers nothing of its own: the test gives the answers.
SessionOptions Unanswered(std::string term = "xterm-256color") {
    SessionOptions options = ManualOptions(std::move(term));
    options.PassesReply = [](std::string_view) { return false; };
    return options;
}

// How often a byte string stands in the stream, and where it stands last.
int Count(std::string_view raw, std::string_view what) {
    int count = 0;
    for (auto at = raw.find(what); at != std::string_view::npos; at = raw.find(what, at + 1)) {
        ++count;
    }
    return count;
}

// The DECSCUSR parameters sent, in order.
std::vector<int> CursorStylesSent(std::string_view raw) {
    std::vector<int> styles;
    for (auto at = raw.find("\x1b["); at != std::string_view::npos;
         at = raw.find("\x1b[", at + 1)) {
        if (at + 5 <= raw.size() && raw[at + 2] >= '0' && raw[at + 2] <= '9' &&
            raw.substr(at + 3, 2) == " q") {
            styles.push_back(raw[at + 2] - '0');
        }
    }
    return styles;
}

std::string EndWithEscape(ProgramRun& s) {
    s.Press(Key::Escape);
    auto exit = s.WaitExit();
    if (!exit) return "the program did not end";
    if (!exit->Exited || exit->Code != 0) return exit->Describe();
    return TerminalNotGivenBack(s);
}

// Each style 0 to 6 that the terminal reports (DECRQSS) is the one given back at the end, the
// last style the program sends.
TEST(TerminalReplies, EachReportedCursorStyleIsGivenBack) {
    for (int style = 0; style <= 6; ++style) {
        SCOPED_TRACE("style " + std::to_string(style));
        Sandbox sandbox;
        sandbox.Write("MANUAL.TXT", ShortManual());
        ProgramRun s(sandbox, Unanswered());
        ASSERT_TRUE(ShortManualShown(s)) << s.Dump();
        s.SendBytes("\x1bP1$r" + std::to_string(style) + " q\x1b\\" +
                    std::string(kDeviceAttributes));
        s.Press(Key::F3);  // the search field shows a cursor of its own first
        ASSERT_TRUE(s.WaitFor([](const VtermScreen& v) { return v.CursorVisible(); })) << s.Dump();
        s.Press(Key::Escape);
        EXPECT_EQ(EndWithEscape(s), "") << s.Dump();
        std::vector<int> styles = CursorStylesSent(s.RawOutput());
        ASSERT_FALSE(styles.empty());
        EXPECT_EQ(styles.back(), style);
    }
}

// Insert mode's tall cursor is a steady block (DECSCUSR 2), overwrite mode's an underline (4).
TEST(TerminalReplies, InsertModeShowsASteadyBlock) {
    Sandbox sandbox;
    sandbox.Write("MANUAL.TXT", ShortManual());
    ProgramRun s(sandbox, ManualOptions());
    ASSERT_TRUE(ShortManualShown(s)) << s.Dump();
    s.Press(Key::F3);
    ASSERT_TRUE(s.WaitFor([](const VtermScreen& v) { return v.CursorVisible(); })) << s.Dump();
    for (int press = 0; press < 2; ++press) {
        const int shape = s.Screen().CursorShape();
        s.Press(Key::Insert);
        ASSERT_TRUE(s.WaitFor([&](const VtermScreen& v) { return v.CursorShape() != shape; }))
            << s.Dump();
        const bool block = s.Screen().CursorShape() == VTERM_PROP_CURSORSHAPE_BLOCK;
        EXPECT_FALSE(s.Screen().CursorBlinking());
        std::vector<int> styles = CursorStylesSent(s.RawOutput());
        ASSERT_FALSE(styles.empty());
        EXPECT_EQ(styles.back(), block ? 2 : 4);
    }
    s.Press(Key::Escape);
    EXPECT_EQ(EndWithEscape(s), "") << s.Dump();
}

// Mode 1007 (the wheel as arrow keys) is turned on only where the terminal said it was off, and
// then off again at the end; where it was on, or nothing was said, it is left alone.
TEST(TerminalReplies, TheWheelsModeIsGivenBackAsItWas) {
    struct Case {
        const char* Name;
        std::string Report;
        int On;
        int Off;
    };
    const Case cases[] = {
        {"reset", "\x1b[?1007;2$y", 1, 1},
        {"set", "\x1b[?1007;1$y", 0, 0},
        {"not recognised", "\x1b[?1007;0$y", 0, 0},
        {"permanently reset", "\x1b[?1007;4$y", 0, 0},
        {"no answer", "", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Sandbox sandbox;
        sandbox.Write("MANUAL.TXT", ShortManual());
        ProgramRun s(sandbox, Unanswered());
        ASSERT_TRUE(ShortManualShown(s)) << s.Dump();
        s.SendBytes(c.Report + std::string(kDeviceAttributes));
        s.Press(Key::Down);
        ASSERT_TRUE(s.WaitForText(2, 2, "Line 02 of a short manual.")) << s.Dump();
        EXPECT_EQ(EndWithEscape(s), "") << s.Dump();
        const std::string& raw = s.RawOutput();
        EXPECT_EQ(Count(raw, "\x1b[?1007h"), c.On);
        EXPECT_EQ(Count(raw, "\x1b[?1007l"), c.Off);
        if (c.On > 0) {
            EXPECT_LT(raw.find("\x1b[?1007h"), raw.rfind("\x1b[?1007l"));
        }
    }
}

// Escape typed ahead, before the terminal has answered (a slow link): the program waits for the
// answers, uses them, and leaves none for the shell; the same when an answer comes in the same
// read as the Escape before it.
TEST(TerminalReplies, AnswersBehindATypedAheadEscapeAreTakenAndUsed) {
    const std::string answers = "\x1bP1$r4 q\x1b\\\x1b[?12;2$y" + std::string(kDeviceAttributes);
    for (bool late : {true, false}) {
        SCOPED_TRACE(late ? "answers 400 ms after the Escape" : "answers behind the Escape");
        Sandbox sandbox;
        sandbox.Write("MANUAL.TXT", ShortManual());
        ProgramRun s(sandbox, Unanswered());
        ASSERT_TRUE(s.WaitForTextAnywhere("MANUAL.TXT")) << s.Dump();
        if (late) {
            s.Press(Key::Escape);
            s.Settle(400ms);
            ASSERT_FALSE(s.EndedWithoutReading()) << "ended before the answers came";
            s.SendBytes(answers);
        } else {
            s.SendBytes("\x1b" + answers);
        }
        auto exit = s.WaitExit();
        ASSERT_TRUE(exit && exit->Exited && exit->Code == 0) << s.Dump();
        EXPECT_EQ(TerminalNotGivenBack(s), "") << s.Dump();
        EXPECT_EQ(s.TakeUnreadInput(), "");
        std::vector<int> styles = CursorStylesSent(s.RawOutput());
        ASSERT_FALSE(styles.empty());
        EXPECT_EQ(styles.back(), 4);
        EXPECT_EQ(s.Screen().CursorShape(), VTERM_PROP_CURSORSHAPE_UNDERLINE);
    }
}

// A resize while the end waits for the answers (its signal's wake byte unread): the answers
// that come after it are still read and used, none is left for the shell, and the wait does
// not spin.
TEST(TerminalReplies, AnswersAfterAResizeAtTheEndAreTaken) {
    Sandbox sandbox;
    sandbox.Write("MANUAL.TXT", ShortManual());
    ProgramRun s(sandbox, Unanswered());
    ASSERT_TRUE(s.WaitForTextAnywhere("MANUAL.TXT")) << s.Dump();
    // The first answer settles the Escape before it; the others are still to come.
    s.Press(Key::Escape);
    s.SendBytes("\x1bP1$r4 q\x1b\\");
    s.Settle(200ms);
    s.Resize({30, 90});
    s.Settle(400ms);
    ASSERT_FALSE(s.EndedWithoutReading()) << "ended before the answers came";
    s.SendBytes("\x1b[?12;2$y" + std::string(kDeviceAttributes));
    auto exit = s.WaitExit();
    ASSERT_TRUE(exit && exit->Exited && exit->Code == 0) << s.Dump();
    EXPECT_EQ(s.TakeUnreadInput(), "");
    std::vector<int> styles = CursorStylesSent(s.RawOutput());
    ASSERT_FALSE(styles.empty());
    EXPECT_EQ(styles.back(), 4);
    // The whole run takes a few tens of milliseconds of processor time.
    EXPECT_LT(s.CpuTime(), 300ms) << "the wait for the answers spun";
}

// Escape typed ahead of a long manual is held while the answers are awaited, during the
// index's build; an ending signal that comes meanwhile ends the program at once, and the
// hold does not spin.
TEST(TerminalReplies, AnEndingSignalWhileATypedAheadEscapeIsHeldEndsAtOnce) {
    std::string file;
    for (int k = 1; k <= 650; ++k) file += "Line " + std::to_string(k) + " of a long manual.\r\n";
    Sandbox sandbox;
    sandbox.Write("MANUAL.TXT", file);
    ProgramRun s(sandbox, Unanswered());
    s.SendBytes("\x1b");
    ASSERT_TRUE(s.WaitForTextAnywhere("MANUAL.TXT")) << s.Dump();
    s.Settle(200ms);
    auto signalled = std::chrono::steady_clock::now();
    s.SendSignal(SIGTERM);
    auto exit = s.WaitExit();
    ASSERT_TRUE(exit && exit->Signalled && exit->Signal == SIGTERM) << s.Dump();
    EXPECT_LT(std::chrono::steady_clock::now() - signalled, 1s) << "the signal waited";
    EXPECT_EQ(TerminalNotGivenBack(s), "") << s.Dump();
    EXPECT_LT(s.CpuTime(), 300ms) << "the held Escape spun";
}

// An ending signal while the end waits for answers that do not come (a slow link): the program
// dies of it within a second, the terminal given back, rather than ending as if it had not
// come once the wait is over.
TEST(TerminalReplies, AnEndingSignalWhileTheEndWaitsForTheAnswersIsActedOn) {
    Sandbox sandbox;
    sandbox.Write("MANUAL.TXT", ShortManual());
    ProgramRun s(sandbox, Unanswered());
    ASSERT_TRUE(ShortManualShown(s)) << s.Dump();
    // The first answer settles the Escape before it; the others never come.
    s.Press(Key::Escape);
    s.SendBytes("\x1bP1$r4 q\x1b\\");
    s.Settle(100ms);
    ASSERT_FALSE(s.EndedWithoutReading()) << "ended before the answers came";
    auto signalled = std::chrono::steady_clock::now();
    s.SendSignal(SIGTERM);
    auto exit = s.WaitExit();
    ASSERT_TRUE(exit) << s.Dump();
    EXPECT_TRUE(exit->Signalled && exit->Signal == SIGTERM) << exit->Describe();
    EXPECT_LT(std::chrono::steady_clock::now() - signalled, 1s) << "the signal waited";
    EXPECT_EQ(TerminalNotGivenBack(s), "") << s.Dump();
}

// Answered at once, as xterm answers with the long list of its features, the start's
// questions hold nothing up: Escape ends the program at once, not when the wait for a reply
// that has already come runs out.
TEST(TerminalReplies, EscapeAfterTheAnswersEndsAtOnce) {
    Sandbox sandbox;
    sandbox.Write("MANUAL.TXT", ShortManual());
    ProgramRun s(sandbox, Unanswered());
    ASSERT_TRUE(ShortManualShown(s)) << s.Dump();
    s.SendBytes("\x1bP1$r4 q\x1b\\\x1b[?12;2$y\x1b[?1007;2$y" + std::string(kDeviceAttributes));
    s.Settle(100ms);
    auto pressed = std::chrono::steady_clock::now();
    s.Press(Key::Escape);
    auto exit = s.WaitExit();
    ASSERT_TRUE(exit && exit->Exited && exit->Code == 0) << s.Dump();
    EXPECT_LT(std::chrono::steady_clock::now() - pressed, 1s) << "Escape waited for the answers";
    EXPECT_EQ(TerminalNotGivenBack(s), "") << s.Dump();
}

// Strings the terminal sends while the program runs (a late background-colour answer, an
// XTVERSION answer, an unended DCS, an APC) are never keys: in the print menu they print
// nothing, in the search field they type nothing.
TEST(TerminalReplies, StringsFromTheTerminalAreNoKeys) {
    const std::string strings =
        "\x1b]11;rgb:0000/0000/0000\x1b\\\x1bP>|P1\x1b\\\x1b]10;rgb:ffff/ffff/ffff\a"
        "\x1b_Gi=31;OK\x1b\\\x1bPP1P1P1P1\x18";
    Sandbox sandbox;
    sandbox.Write("MANUAL.TXT", ShortManual());
    ProgramRun s(sandbox, ManualOptions());
    ASSERT_TRUE(ShortManualShown(s)) << s.Dump();
    s.Type("p");
    ASSERT_TRUE(s.WaitForTextAnywhere("1. Print complete manual.")) << s.Dump();
    s.SendBytes(strings);
    s.Type("3");
    ASSERT_TRUE(ShortManualShown(s)) << s.Dump();
    EXPECT_TRUE(sandbox.CapturedJobs().empty());
    s.Press(Key::F3);
    ASSERT_TRUE(s.WaitForTextAnywhere("Enter Search Text:")) << s.Dump();
    s.SendBytes(strings);
    s.Type("xyz");
    // The field holds the typed letters alone, from its first cell.
    EXPECT_TRUE(s.WaitFor([](const VtermScreen& v) {
        return v.ScreenContains("Enter Search Text: │xyz ");
    })) << s.Dump();
    EXPECT_FALSE(s.Screen().ScreenContains("rgb")) << s.Dump();
    s.Press(Key::Escape);
    EXPECT_EQ(EndWithEscape(s), "") << s.Dump();
    EXPECT_TRUE(sandbox.CapturedJobs().empty());
}

// A key split after its ESC (a link that delays the rest by 150 ms): with ESCDELAY longer than
// that it is the key; with the default wait the ESC alone is Escape, which ends the program.
TEST(TerminalReplies, EscdelayIsTheWaitForTheRestOfAKey) {
    for (bool longer : {true, false}) {
        SCOPED_TRACE(longer ? "ESCDELAY=400" : "no ESCDELAY");
        Sandbox sandbox;
        sandbox.Write("MANUAL.TXT", ShortManual());
        SessionOptions options = ManualOptions();
        if (longer) options.ExtraEnvironment = {"ESCDELAY=400"};
        ProgramRun s(sandbox, options);
        ASSERT_TRUE(ShortManualShown(s)) << s.Dump();
        const std::string down = s.BytesFor(Key::Down);
        s.SendBytes(down.substr(0, 1));
        s.Settle(150ms);
        s.SendBytes(down.substr(1));
        if (longer) {
            EXPECT_TRUE(s.WaitForText(2, 2, "Line 02 of a short manual.")) << s.Dump();
            EXPECT_EQ(EndWithEscape(s), "") << s.Dump();
        } else {
            auto exit = s.WaitExit();
            ASSERT_TRUE(exit && exit->Exited && exit->Code == 0) << s.Dump();
        }
    }
}

// rxvt's Shift+Right (ESC [ c, the question's own form with no '?') is a key, also while the
// answer to the device attributes is awaited: the text moves one column.
TEST(TerminalReplies, RxvtShiftRightIsAKeyNotTheDeviceAttributes) {
    Sandbox sandbox;
    sandbox.Write("MANUAL.TXT", ShortManual());
    ProgramRun s(sandbox, Unanswered("rxvt-unicode-256color"));
    ASSERT_TRUE(ShortManualShown(s)) << s.Dump();
    s.SendBytes("\x1b[c");
    EXPECT_TRUE(s.WaitForText(2, 2, "ine 01 of a short manual.")) << s.Dump();
    s.SendBytes(std::string(kDeviceAttributes));
    EXPECT_EQ(EndWithEscape(s), "") << s.Dump();
}

// rxvt-unicode takes cursor styles without saying so in its description: the search field's
// cursor shows its shape there, and the user's own style (a steady bar) comes back at the end.
TEST(TerminalReplies, RxvtUnicodeTakesCursorStyles) {
    Sandbox sandbox;
    sandbox.Write("MANUAL.TXT", ShortManual());
    SessionOptions options = ManualOptions("rxvt-unicode-256color");
    options.Before = "\x1b[6 q";
    ProgramRun s(sandbox, options);
    ASSERT_TRUE(ShortManualShown(s)) << s.Dump();
    EXPECT_NE(s.RawOutput().find("\x1bP$q q\x1b\\"), std::string::npos) << "style not asked";
    s.Press(Key::F3);
    EXPECT_TRUE(s.WaitFor([](const VtermScreen& v) {
        return v.CursorVisible() && v.CursorShape() != VTERM_PROP_CURSORSHAPE_BAR_LEFT;
    })) << s.Dump();
    s.Press(Key::Escape);
    EXPECT_EQ(EndWithEscape(s), "") << s.Dump();
    std::vector<int> styles = CursorStylesSent(s.RawOutput());
    ASSERT_FALSE(styles.empty());
    EXPECT_EQ(styles.back(), 6);
    EXPECT_EQ(s.Screen().CursorShape(), VTERM_PROP_CURSORSHAPE_BAR_LEFT);
}

// Flow control is off while the program runs: Ctrl+S is a key like any other, and the screen
// goes on changing after it.
TEST(TerminalReplies, CtrlSIsAKeyNotAStop) {
    Sandbox sandbox;
    sandbox.Write("MANUAL.TXT", ShortManual());
    ProgramRun s(sandbox, ManualOptions());
    ASSERT_TRUE(ShortManualShown(s)) << s.Dump();
    ASSERT_NE(s.InitialModes().c_iflag & IXON, 0u) << "the pty starts with flow control";
    EXPECT_EQ(s.Modes().c_iflag & IXON, 0u);
    s.SendBytes("\x13");
    s.Press(Key::Down);
    EXPECT_TRUE(s.WaitForText(2, 2, "Line 02 of a short manual.")) << s.Dump();
    EXPECT_EQ(EndWithEscape(s), "") << s.Dump();
}

// A scroll region that an earlier program left (rows 5 to 15) is reset in the first frame:
// the rows the program moves are then the rows it means (xterm garbles the window otherwise;
// the tests' emulator does not show it, so the bytes are read).
TEST(TerminalReplies, AnEarlierScrollRegionIsResetAtTheStart) {
    Sandbox sandbox;
    sandbox.Write("MANUAL.TXT", ShortManual());
    SessionOptions options = ManualOptions();
    options.Before = "\x1b[5;15r";
    ProgramRun s(sandbox, options);
    ASSERT_TRUE(ShortManualShown(s)) << s.Dump();
    const std::string& raw = s.RawOutput();
    auto reset = raw.find("\x1b[1;25r");
    ASSERT_NE(reset, std::string::npos);
    EXPECT_LT(reset, raw.find("Line 01"));
    EXPECT_LT(reset, raw.find("\x1b[2J"));
    EXPECT_EQ(EndWithEscape(s), "") << s.Dump();
}

}  // namespace
}  // namespace e2e
