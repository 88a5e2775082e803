// The print menu and the print job on the headless console: the menu's keys, the exact bytes
// that reach the printer, Q, printer faults and their restart, and a missing file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/headless/headless_console.h"
#include "printing/print_menu.h"
#include "tests/common/program_state.h"
#include "tests/common/reference_document.h"
#include "tests/common/reference_printout.h"
#include "tests/common/temp_folder.h"

namespace {

using console::ExtendedKey;
using console::HeadlessConsole;
using testing_support::PrintoutOfLines;

// Numbering starts at 1, and a count of 0 gives no lines at all. The number in the text lets a
// test find one particular line in the printed bytes.
std::vector<std::string> NumberedLines(int count) {
    std::vector<std::string> lines;
    for (int i = 1; i <= count; ++i) lines.push_back("Line " + std::to_string(i) + " of text");
    return lines;
}

// The last line gets its CR LF too, and an empty list gives an empty file.
std::string DosFile(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const std::string& line : lines) bytes += line + "\r\n";
    return bytes;
}

// The console and the folder are members, so they are built before SetUp runs and destroyed after
// TearDown; both resets of the program state happen while they exist.
class PrintJob : public ::testing::Test {
 protected:
    void SetUp() override { testing_support::ResetProgramState(); }
    void TearDown() override { testing_support::ResetProgramState(); }
    void WriteManual(const std::vector<std::string>& lines) {
        folder.Write("MANUAL.TXT", DosFile(lines));
    }
    // Jobs add up over a whole test, which is why the tests that loop compare against the size
    // taken before each run.
    const std::vector<std::string>& Jobs() { return con.Recorder().Submitted(); }

    HeadlessConsole con;
    testing_support::TempFolder folder;
};

TEST_F(PrintJob, MenuShowsItsTextsAndIgnoresOtherKeys) {
    // None of these keys is a choice, so the menu keeps asking until the script runs dry. The
    // exception is therefore the proof that no key ended the menu, and it leaves the menu on the
    // screen for the checks below.
    con.AddKeys({"q", "0", "4", ExtendedKey(59), ExtendedKey(72)});
    EXPECT_THROW(printing::PrintMenu(), console::ScriptExhausted);
    EXPECT_EQ(con.Text(8, 10, 25), "1. Print complete manual.");
    EXPECT_EQ(con.Text(9, 10, 35), "2. Print Registration / Order form.");
    EXPECT_EQ(con.Text(10, 10, 22), "3. Return to document.");
    EXPECT_EQ(con.Text(12, 10, 58), "(Set your up your printer and paper then make a selection)");
    EXPECT_EQ(con.Text(8, 1, 9), std::string(9, ' '));
    EXPECT_EQ(con.AttributeAt(1, 1), 0x1F);  // bright white on blue, the whole screen
    EXPECT_EQ(con.AttributeAt(25, 80), 0x1F);
    EXPECT_TRUE(Jobs().empty());
    EXPECT_TRUE(con.Recorder().Pending().empty());
}

TEST_F(PrintJob, ThreeOrEscapeReturnAtOnceWithoutPrinting) {
    for (std::string key : {"3", "\x1b"}) {
        SCOPED_TRACE(key);
        con.AddKey(key);
        printing::PrintMenu();
        EXPECT_TRUE(Jobs().empty());
    }
}

// Every text line counts as one of the 58, and only full pages get a footer.
TEST_F(PrintJob, PrintsPagesWithNumberedFooters) {
    // The counts sit around the page limit: 58 fills one page exactly, 59 puts one line on a
    // second, and 116 and 117 do the same for two pages. 600 is ten full pages and 20 lines.
    for (int count : {0, 1, 58, 59, 116, 117, 600}) {
        SCOPED_TRACE(count);
        std::vector<std::string> lines = NumberedLines(count);
        WriteManual(lines);
        std::size_t before = Jobs().size();
        con.AddKey("1");
        printing::PrintMenu();
        ASSERT_EQ(Jobs().size(), before + 1);
        EXPECT_EQ(Jobs().back(), PrintoutOfLines(lines).Bytes);
    }
}

TEST_F(PrintJob, FooterLineIsThePageNumberInBracketsFromColumn38) {
    WriteManual(NumberedLines(600));
    con.AddKey("1");
    printing::PrintMenu();
    ASSERT_EQ(Jobs().size(), 1u);
    const std::string& job = Jobs()[0];
    // 37 spaces put the opening bracket in column 38. Of the 600 lines, 580 fill ten pages and 20
    // are left on an unfinished one, so (10) must appear and (11) must not.
    EXPECT_NE(job.find("\r\n" + std::string(37, ' ') + "(01)\r\n"), std::string::npos);
    EXPECT_NE(job.find("\r\n" + std::string(37, ' ') + "(10)\r\n"), std::string::npos);
    EXPECT_EQ(job.find("(11)"), std::string::npos);
    // Pages are advanced by line ends alone, so the line arithmetic below has to come out exactly.
    EXPECT_EQ(job.find('\f'), std::string::npos);
    // 66 lines from the first to the start of page 2's text.
    std::size_t line59 = job.find("Line 59 of text");
    std::size_t lineEnds = 0;
    for (std::size_t i = 0; i < line59; ++i) lineEnds += job[i] == '\n';
    // The 4 are the top margin before the first text line. The 66 are the 58 text lines of page 1
    // and the 8 lines between them and the next page's text.
    EXPECT_EQ(lineEnds, 66u + 4u);
}

TEST_F(PrintJob, OrderFormAndTheStatusLine) {
    std::vector<std::string> lines = {"ORDER FORM", "\tName: ____", "Total\xCD\xCD"};
    // The menu looks for ORDERFRM.TXT, while the file is stored here in lower case.
    folder.Write("orderfrm.txt", DosFile(lines));  // found whatever the case of its name
    con.AddKey("2");
    printing::PrintMenu();
    ASSERT_EQ(Jobs().size(), 1u);
    EXPECT_EQ(Jobs()[0], PrintoutOfLines(lines).Bytes);
    EXPECT_EQ(con.Row(25),
              " (v 1.00) VESPERLINE    -- PUSH   'Q'  TO EXIT PRINT --   PRINTING DOCUMENT     ");
    EXPECT_EQ(con.Text(8, 10, 25), "1. Print complete manual.");  // the menu stays above it
}

// Whatever line ends the file has (CR LF, LF, CR or a mix), the printer gets the same lines
// with CR LF, empty lines among them, and pages of the same 58 lines.
TEST_F(PrintJob, LinesEndedTheWayOfAnyPlatformPrintWithCrLf) {
    std::vector<std::string> lines = NumberedLines(130);
    for (std::size_t k : {0u, 5u, 6u, 57u, 58u, 129u}) lines[k].clear();
    lines[9] = "\tTabbed \xC9\xCD\xBB";  // a box's top: no UTF-8
    const std::string crlf = DosFile(lines);
    const struct {
        const char* Name;
        std::string Bytes;
    } files[] = {
        {"CR LF", crlf},
        {"LF", testing_support::WithLineEnds(crlf, "\n")},
        {"CR", testing_support::WithLineEnds(crlf, "\r")},
        {"mixed", testing_support::WithMixedLineEnds(crlf)},
        {"LF, the last line without one", testing_support::WithLineEnds(crlf, "\n") + "tail"},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.Name);
        std::vector<std::string> expected = lines;
        if (f.Bytes.size() > 4 && f.Bytes.substr(f.Bytes.size() - 4) == "tail") {
            expected.push_back("tail");
        }
        folder.Write("ORDERFRM.TXT", f.Bytes);
        std::size_t before = Jobs().size();
        con.AddKey("2");
        printing::PrintMenu();
        ASSERT_EQ(Jobs().size(), before + 1);
        EXPECT_EQ(Jobs().back(), PrintoutOfLines(expected).Bytes);
    }
}

TEST_F(PrintJob, QStopsBeforeTheNextLineAndWhatWasPrintedIsSubmitted) {
    std::vector<std::string> lines = NumberedLines(100);
    WriteManual(lines);
    // The job reads the keyboard before every line: the first read takes "1"'s successor.
    con.AddKeys({"1", "", "", "x", "", "q"});
    printing::PrintMenu();
    ASSERT_EQ(Jobs().size(), 1u);
    EXPECT_EQ(Jobs()[0], PrintoutOfLines(lines).UpToLine(4));
}

TEST_F(PrintJob, PrinterFaultRestartsFromTheTopMarginWithPageOneAgain) {
    struct Case {
        const char* Name;
        int Number;
        int FaultLine;  // printed line of the job, counted from 1
        int Times;
    };
    const Case cases[] = {
        {"out of paper after text line 100", 27, 4 + 100 + 8 + 1, 1},
        {"device fault in the top margin", 25, 2, 1},
        {"three faults in one job", 27, 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<std::string> lines = NumberedLines(150);
        WriteManual(lines);
        con.Recorder().InjectFault(c.Number, c.FaultLine, c.Times);
        con.AddKey("1");
        // The key after each message, pressed once the message asks for it.
        for (int i = 0; i < c.Times; ++i) con.AddKeyAfterWait(" ");
        // The console and its recorder serve all the cases, so tones, jobs and discards are
        // measured as differences from here.
        std::size_t tonesBefore = con.Tones().size();
        std::size_t jobsBefore = Jobs().size();
        int discardedBefore = con.Recorder().Discarded();
        printing::PrintMenu();
        // One key was supplied for each fault, so an empty script means that every message took
        // its own.
        EXPECT_EQ(con.KeysLeft(), 0u);
        ASSERT_EQ(Jobs().size(), jobsBefore + 1) << "a failed job is never submitted";
        // The job must equal an undisturbed printout: nothing of the abandoned attempt is left in
        // it, and its page numbers begin at (01) again.
        EXPECT_EQ(Jobs().back(), PrintoutOfLines(lines).Bytes);
        EXPECT_EQ(con.Recorder().Discarded() - discardedBefore, c.Times);
        std::vector<console::RecordedTone> expectedTones;
        // Each fault sounds a pair of tones, so three faults in one job give six entries in this
        // order.
        for (int i = 0; i < c.Times; ++i) {
            expectedTones.push_back({4000, 0.5});
            expectedTones.push_back({2000, 1});
        }
        EXPECT_EQ(std::vector<console::RecordedTone>(con.Tones().begin() + tonesBefore,
                                                     con.Tones().end()),
                  expectedTones);
        // The message is still on the screen after the job has finished, while row 25 shows the
        // status line's text again.
        EXPECT_EQ(con.Text(5, 17, 45), "THE PRINTER IS OUT OF PAPER OR YOU TURNED IT ");
        EXPECT_EQ(con.Text(6, 17, 45), "OFF! -- ADJUST THE PROBLEM THEN HIT A KEY    ");
        EXPECT_EQ(con.Text(25, 1, 24), " (v 1.00) VESPERLINE    ");
    }
}

TEST_F(PrintJob, KeysTypedBeforeTheFaultMessageAreThrownAway) {
    WriteManual(NumberedLines(10));
    con.Recorder().InjectFault(27, 8);
    // "1" chooses, "", "", "" are the job's reads before lines 1-3; "a" and "b" are waiting when
    // the fault comes and are emptied; the wait then needs a key of its own.
    con.AddKeys({"1", "", "", "", "a", "b"});
    // The exception comes from the wait behind the message, which accepted neither \"a\" nor
    // \"b\".
    EXPECT_THROW(printing::PrintMenu(), console::ScriptExhausted);
    EXPECT_EQ(con.KeysLeft(), 0u);
    EXPECT_EQ(con.Text(5, 17, 11), "THE PRINTER");
}

TEST_F(PrintJob, EscapeAtThePrinterFaultGivesTheJobUp) {
    WriteManual(NumberedLines(10));
    con.Recorder().InjectFault(25, 1, 1000);  // a printer that never works
    con.AddKey("1");
    // Escape is delivered once the wait has begun; queued beforehand, it would be emptied with the
    // other waiting keys.
    con.AddKeyAfterWait("\x1b");
    printing::PrintMenu();
    EXPECT_TRUE(Jobs().empty());
    // A single discard shows that Escape ended the job without a second attempt, though the
    // printer had faults left to give.
    EXPECT_EQ(con.Recorder().Discarded(), 1);
    EXPECT_TRUE(con.Recorder().Pending().empty());
}

TEST_F(PrintJob, SpoolerFailingAtTheEndIsAPrinterFault) {
    WriteManual(NumberedLines(3));
    // All lines are accepted here and the failure comes when the job is closed. It must lead to
    // the same message and the same Escape as a fault in the middle.
    con.Recorder().FailAtEnd(true);
    con.AddKey("1");
    con.AddKeyAfterWait("\x1b");
    printing::PrintMenu();
    EXPECT_TRUE(Jobs().empty());
    EXPECT_EQ(con.Text(5, 17, 11), "THE PRINTER");
}

TEST_F(PrintJob, MissingOrderFormIsReportedByName) {
    WriteManual(NumberedLines(3));
    // The space is already waiting when the message appears and still answers it, unlike at a
    // printer fault, where earlier keys are thrown away.
    con.AddKeys({"2", " "});
    printing::PrintMenu();
    EXPECT_EQ(con.KeysLeft(), 0u);
    EXPECT_TRUE(Jobs().empty());
    EXPECT_TRUE(con.Recorder().Pending().empty());
    EXPECT_EQ(con.Tones(), (std::vector<console::RecordedTone>{{1500, 1}}));
    EXPECT_EQ(con.Text(10, 12, 53), "Sorry, I can't find the file ORDERFRM.TXT. This file ");
    EXPECT_EQ(con.Text(11, 12, 51), "must be available in this directory.  Please copy  ");
    EXPECT_EQ(con.Text(12, 12, 51), "this file to this directory and reattempt.         ");
    EXPECT_EQ(con.Text(14, 12, 51), "             PRESS ANY KEY TO CONTINUE             ");
}

TEST_F(PrintJob, AnyOtherErrorEndsTheJobQuietly) {
    WriteManual(NumberedLines(30));
    // Unlike 25 and 27, this number brings no tone, no message and no wait, so the menu returns
    // without a further key.
    con.Recorder().InjectFault(57, 10);
    con.AddKey("1");
    printing::PrintMenu();
    EXPECT_TRUE(Jobs().empty());
    EXPECT_TRUE(con.Tones().empty());
    EXPECT_EQ(con.Text(8, 10, 25), "1. Print complete manual.");  // no message over the menu
}

TEST_F(PrintJob, LongerFileThanTheTableIsPrintedWhole) {
    // 1500 lines are 25 full pages and 50 lines more, so the numbered footers run up to 25.
    std::vector<std::string> lines = NumberedLines(1500);
    WriteManual(lines);
    con.AddKey("1");
    printing::PrintMenu();
    ASSERT_EQ(Jobs().size(), 1u);
    EXPECT_EQ(Jobs()[0], PrintoutOfLines(lines).Bytes);
}

}  // namespace

// A print given up after a printer fault is kept for the line on standard error at the end;
// one that was put right, stopped with Q or never begun (no such file) is not.
TEST(PrintFailures, OnlyAPrintGivenUpAfterAFaultIsNamed) {
    struct Case {
        const char* Name;
        int FaultLine;  // 0: none
        int Faults;
        bool FailAtEnd;
        std::vector<std::string> Keys;  // after the menu's choice
        const char* Choice;
        std::vector<std::string> Failures;
    };
    const std::string failed = "MANUAL.TXT was not printed: the printer reported a fault";
    const Case cases[] = {
        {"a printer that never works, Escape", 1, 1000, false, {"\x1b"}, "1", {failed}},
        {"a spooler failing at the end, Escape", 0, 0, true, {"\x1b"}, "1", {failed}},
        {"a fault put right", 5, 1, false, {" "}, "1", {}},
        {"no order form", 0, 0, false, {" "}, "2", {}},
        {"printed", 0, 0, false, {}, "1", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        testing_support::ResetProgramState();
        HeadlessConsole con;
        testing_support::TempFolder folder;
        folder.Write("MANUAL.TXT", DosFile(NumberedLines(10)));
        if (c.FaultLine > 0) con.Recorder().InjectFault(25, c.FaultLine, c.Faults);
        con.Recorder().FailAtEnd(c.FailAtEnd);
        con.AddKey(c.Choice);
        for (const std::string& key : c.Keys) con.AddKeyAfterWait(key);
        printing::PrintMenu();
        EXPECT_EQ(con.PrintFailures(), c.Failures);
    }
    testing_support::ResetProgramState();
}
