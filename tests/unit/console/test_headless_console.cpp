// The headless console that the other tests drive the program with: its scripted keyboard,
// its recording printer with injected faults, and its place as the console in use.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/headless/headless_console.h"
#include "console/numbered_error.h"

namespace {

using console::HeadlessConsole;
using console::RecordingPrinter;
using console::ScriptExhausted;

// The tests drive a console or printer built for the purpose and then read back what it kept: keys
// left, screen cells, and jobs pending, submitted or discarded. A HeadlessConsole takes its place
// as the current one on construction and gives it back on destruction, so its scope decides who is
// current. Trouble shows as exceptions: ScriptExhausted from the keyboard, NumberedError from the
// printer. WriteError turns the latter into a number, so a test can compare it and go on to look
// at the pending bytes.
TEST(HeadlessKeyboard, GivesTheScriptThenEmptyReadsThenStopsASpinningProgram) {
    HeadlessConsole con;
    con.SetPollLimit(3);
    con.AddKeys({"a", console::ExtendedKey(console::scan::kDown)});
    EXPECT_EQ(con.Inkey(), "a");
    // The key begins with a NUL, so the length is given; from the bare literal the string would be
    // empty. P is 80, the scan code of Down.
    EXPECT_EQ(con.Inkey(), std::string("\0P", 2));
    EXPECT_EQ(con.Inkey(), "");
    EXPECT_EQ(con.Inkey(), "");
    con.AddKey("\x1b");  // a key starts the count of empty reads again
    EXPECT_EQ(con.Inkey(), "\x1b");
    // The limit is the number of empty reads allowed; the next one throws. Had the two before the
    // Escape still counted, the second pass here would throw.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(con.Inkey(), "") << "empty read " << i + 1;
    EXPECT_THROW(con.Inkey(), ScriptExhausted);
    EXPECT_EQ(con.KeysLeft(), 0u);
}

// No poll limit is involved: a waiting read cannot answer with an empty string, so it throws on
// the first call without a key.
TEST(HeadlessKeyboard, AWaitingReadOnAnEmptyScriptStopsAtOnce) {
    HeadlessConsole con;
    con.AddKey("q");
    EXPECT_EQ(con.WaitKey(), "q");
    EXPECT_THROW(con.WaitKey(), ScriptExhausted);
}

TEST(HeadlessConsoleInUse, IsTheCurrentConsoleWhileItLives) {
    // There may be no console at this point, so the null form is used, and null is then what must
    // come back at the end.
    console::Console* before = console::CurrentOrNull();
    {
        HeadlessConsole outer;
        EXPECT_EQ(&console::Current(), &outer);
        {
            HeadlessConsole inner;
            EXPECT_EQ(&console::Current(), &inner);
        }
        // The inner console's end restores the one it displaced; it does not merely clear the
        // place.
        EXPECT_EQ(&console::Current(), &outer);
    }
    EXPECT_EQ(console::CurrentOrNull(), before);
}

TEST(HeadlessScreen, ReadsBackTextAndAttributes) {
    HeadlessConsole con;
    con.SetColor(14, 1);
    con.Locate(5, 78);
    // Seven characters from column 78: three fill columns 78 to 80 and NEXT wraps to column 1 of
    // row 6.
    con.Print("\xc9\xcd\xbbNEXT");
    EXPECT_EQ(con.Text(5, 78, 3), "\xc9\xcd\xbb");
    EXPECT_EQ(con.Text(6, 1, 4), "NEXT");
    EXPECT_EQ(con.Row(6), "NEXT" + std::string(76, ' '));
    // Background 1 in the high four bits and foreground 14 in the low ones give 0x1E. Column 77
    // was not printed on and keeps 0x07.
    EXPECT_EQ(con.AttributeAt(5, 80), 0x1E);
    EXPECT_EQ(con.AttributeAt(5, 77), 0x07);
}

TEST(RecordingPrinterJobs, BeginAtTheFirstWriteAndEndAsOneJob) {
    RecordingPrinter printer;
    printer.EndJob();
    EXPECT_TRUE(printer.Submitted().empty()) << "no output, no job";
    printer.Write("one\r\n");
    printer.Write("two\r\n");
    EXPECT_EQ(printer.Pending(), "one\r\ntwo\r\n");
    printer.EndJob();
    printer.Write("dropped");
    printer.DiscardJob();
    // With no job open a discard does nothing, so the count below stays at 1.
    printer.DiscardJob();
    printer.Write("three");
    printer.EndJob();
    const std::vector<std::string> expected = {"one\r\ntwo\r\n", "three"};
    EXPECT_EQ(printer.Submitted(), expected);
    EXPECT_EQ(printer.Discarded(), 1);
    EXPECT_EQ(printer.Pending(), "");
}

int WriteError(RecordingPrinter& printer, const std::string& bytes) {
    try {
        printer.Write(bytes);
    } catch (const console::NumberedError& e) {
        return e.Number();
    }
    return 0;
}

TEST(RecordingPrinterJobs, AnInjectedFaultStopsTheWriteThatCompletesItsLine) {
    struct Case {
        const char* name;
        std::vector<std::string> writes;
        int faultAt;  // index of the write that raises
        std::string arrived;
    };
    const std::vector<Case> cases = {
        {"line by line", {"l1\r\n", "l2\r\n", "l3\r\n", "l4\r\n"}, 2, "l1\r\nl2\r\n"},
        {"a tab and text before the line end",
         {"l1\r\n", "l2\r\n", "   ", "[01]", "\r\n"},
         4,
         "l1\r\nl2\r\n   [01]"},
        {"several lines in one write", {"l1\r\nl2\r\nl3\r\nl4\r\n"}, 0, ""},
        {"CR and LF in different writes", {"l1\r\nl2\r\nl3\r", "\nl4"}, 1, "l1\r\nl2\r\nl3\r"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingPrinter printer;
        printer.InjectFault(27, 3);
        for (std::size_t i = 0; i < c.writes.size(); ++i) {
            int error = WriteError(printer, c.writes[i]);
            EXPECT_EQ(error, static_cast<int>(i) == c.faultAt ? 27 : 0) << "write " << i;
            if (error != 0) break;
        }
        EXPECT_EQ(printer.Pending(), c.arrived);
    }
}

TEST(RecordingPrinterJobs, FaultsComeOncePerJobAsManyTimesAsAsked) {
    RecordingPrinter printer;
    printer.InjectFault(25, 2, 2);
    for (int job = 1; job <= 3; ++job) {
        SCOPED_TRACE("job " + std::to_string(job));
        EXPECT_EQ(WriteError(printer, "a\r\n"), 0);
        EXPECT_EQ(WriteError(printer, "b\r\n"), job <= 2 ? 25 : 0);
        if (job <= 2) {
            printer.DiscardJob();
        } else {
            printer.EndJob();
        }
    }
    const std::vector<std::string> expected = {"a\r\nb\r\n"};
    EXPECT_EQ(printer.Submitted(), expected);
    EXPECT_EQ(printer.Discarded(), 2);

    RecordingPrinter failing;
    // Here the writes succeed and the error comes from EndJob, which must not leave the job among
    // the submitted ones.
    failing.FailAtEnd(true);
    failing.Write("x\r\n");
    try {
        failing.EndJob();
        ADD_FAILURE() << "the end of the job should fail";
    } catch (const console::NumberedError& e) {
        EXPECT_EQ(e.Number(), 25);
    }
    EXPECT_TRUE(failing.Submitted().empty());
}

}  // namespace
