// The console's text output on the 80 x 25 screen (wrapping, scrolling, colours) and its
// printer column, checked on the headless console's cell buffer and recorded print job.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "console/headless/headless_console.h"

namespace {

using console::HeadlessConsole;

// Pads with spaces to the full 80 columns, since the rows are compared whole: leftover characters
// to the right of the expected text make a case fail. A text longer than 80 would be cut by the
// same resize.
std::string Padded(std::string text) {
    text.resize(80, ' ');
    return text;
}

// Marks every row with its own letter, so that a scroll shows which row went where.
void MarkRows(HeadlessConsole& con) {
    // Row 1 gets 'A' and row 25 gets 'Y'. After one scroll row 1 reads "B", after two "C", so the
    // letter in row 1 counts the scrolls. The cursor is left behind the 'Y', which is why the
    // cases call Locate again before they print.
    for (int row = 1; row <= 25; ++row) {
        con.Locate(row, 1);
        con.Print(std::string(1, static_cast<char>('A' + row - 1)));
    }
}

// One scenario: act drives a fresh console, then the listed rows and the cursor position are
// compared.
struct OutputCase {
    const char* name;
    std::function<void(HeadlessConsole&)> act;
    // Rows expected after the act (unlisted rows are not checked), and the cursor.
    std::vector<std::pair<int, std::string>> rows;
    // Both count from 1. A cursor waiting on a filled last cell is expected at column 80, not 81.
    int cursorRow, cursorColumn;
};

TEST(ConsoleOutput, PrintWrapsAndScrollsLikeThePcTextScreen) {
    const std::string eighty(80, 'x');
    const std::vector<OutputCase> cases = {
        {"print leaves the cursor after the text",
         [](HeadlessConsole& c) { c.Print("abc"); },
         {{1, Padded("abc")}},
         1,
         4},
        {"print line goes to the next row",
         [](HeadlessConsole& c) { c.PrintLine("abc"); },
         {{1, Padded("abc")}, {2, Padded("")}},
         2,
         1},
        {"text past column 80 goes on in the next row",
         [](HeadlessConsole& c) {
             // Columns 79 and 80 take "ab"; "cd" opens row 4 and leaves the cursor in column 3.
             c.Locate(3, 79);
             c.Print("abcd");
         },
         {{3, Padded(std::string(78, ' ') + "ab")}, {4, Padded("cd")}},
         4,
         3},
        {"a line of exactly 80 ends once, not twice",
         [&](HeadlessConsole& c) {
             // The 80th character has already filled the row, so the line end may only complete
             // that move. If wrap and line end each advanced a row, the "y" would land in row 3.
             c.PrintLine(eighty);
             c.Print("y");
         },
         {{1, eighty}, {2, Padded("y")}},
         2,
         2},
        {"the last cell does not scroll until more text follows",
         [&](HeadlessConsole& c) {
             // The marks show that nothing moved: "A" is still in row 1 and "X" in row 24 although
             // row 25 is full.
             MarkRows(c);
             c.Locate(25, 1);
             c.Print(eighty);
         },
         {{1, Padded("A")}, {24, Padded("X")}, {25, eighty}},
         25,
         80},
        {"more text after the last cell scrolls once",
         [&](HeadlessConsole& c) {
             MarkRows(c);
             c.Locate(25, 1);
             c.Print(eighty);
             // The scroll held back by the full row happens now, before the "z" is placed: the 80
             // characters move up to row 24 and "z" takes column 1 of the new row 25.
             c.Print("z");
         },
         {{1, Padded("B")}, {23, Padded("X")}, {24, eighty}, {25, Padded("z")}},
         25,
         2},
        {"a line end on row 25 scrolls",
         [](HeadlessConsole& c) {
             MarkRows(c);
             c.Locate(25, 1);
             // "end" overwrites the 'Y' mark in row 25, so after the scroll row 24 holds "end"
             // alone.
             c.PrintLine("end");
         },
         {{1, Padded("B")}, {24, Padded("end")}, {25, Padded("")}},
         25,
         1},
        {"a full row 25 printed as a line scrolls once",
         [&](HeadlessConsole& c) {
             MarkRows(c);
             c.Locate(25, 1);
             // The held-back wrap and the line end count as one scroll here. Two would bring "C"
             // to row 1 and leave row 24 blank.
             c.PrintLine(eighty);
         },
         {{1, Padded("B")}, {24, eighty}, {25, Padded("")}},
         25,
         1},
        {"a line begun on the waiting last cell ends after its own text",
         [](HeadlessConsole& c) {
             MarkRows(c);
             // The "x" fills the last cell and the scroll is held back. Printing "y" causes the
             // first scroll and its line end the second, so row 1 shows "C". The old row 25, with
             // its 'Y' mark in column 1 and the "x" in column 80, ends up in row 23.
             c.Locate(25, 80);
             c.Print("x");
             c.PrintLine("y");
         },
         {{1, Padded("C")},
          {23, Padded("Y").replace(79, 1, "x")},
          {24, Padded("y")},
          {25, Padded("")}},
         25,
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own console, so no text, colour or cursor position carries over.
        HeadlessConsole con;
        c.act(con);
        for (const auto& [row, text] : c.rows) {
            SCOPED_TRACE("row " + std::to_string(row));
            EXPECT_EQ(con.Row(row), text);
        }
        EXPECT_EQ(con.CursorRow(), c.cursorRow);
        EXPECT_EQ(con.CursorColumn(), c.cursorColumn);
    }
}

TEST(ConsoleOutput, ColoursAreThePcAttributes) {
    struct Case {
        int foreground, background;
        // Worked through for {20, 2}: 20 is 16 + 4, the 16 becomes bit 7 (0x80), background 2
        // becomes 0x20 and the remaining 4 stays, giving 0xA4.
        std::uint8_t attribute;  // blink bit 7, background bits 4-6, foreground bits 0-3
    };
    const Case cases[] = {
        {15, 0, 0x0F}, {15, 1, 0x1F}, {0, 7, 0x70},
        {8, 0, 0x08},  {31, 1, 0x9F},  // 16 + 15: bright white blinking
        {20, 2, 0xA4},                 // 16 + 4: red blinking on green
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.foreground) + " on " + std::to_string(c.background));
        HeadlessConsole con;
        con.SetColor(c.foreground, c.background);
        con.Print("q");
        EXPECT_EQ(con.AttributeAt(1, 1), c.attribute);
        EXPECT_EQ(con.AttributeAt(1, 2), 0x07) << "cells not written keep their colour";
    }
}

TEST(ConsoleOutput, ClsAndScrollBlankInTheCurrentColours) {
    HeadlessConsole con;
    // Text away from the home position gives Cls something to erase and a cursor to bring back.
    con.Locate(10, 10);
    con.Print("old");
    con.SetColor(14, 1);
    con.Cls();
    EXPECT_EQ(con.CursorRow(), 1);
    EXPECT_EQ(con.CursorColumn(), 1);
    for (int row : {1, 10, 25}) {
        EXPECT_EQ(con.Row(row), Padded(""));
        // Yellow 14 on blue 1 is 0x1E. Column 80 is looked at because a clear that coloured only
        // written cells would miss it.
        EXPECT_EQ(con.AttributeAt(row, 80), 0x1E);
    }
    // The colour changes after Cls, so the old 0x1E and the new 0x4F (15 on 4) can be told apart
    // once the screen scrolls.
    con.SetColor(15, 4);
    con.Locate(25, 1);
    con.PrintLine("x");
    EXPECT_EQ(con.AttributeAt(24, 1), 0x4F);
    // Scrolling moves attributes together with their characters: the cell beside the "x" was not
    // printed to and still has the colour from Cls.
    EXPECT_EQ(con.AttributeAt(24, 2), 0x1E);
    EXPECT_EQ(con.AttributeAt(25, 1), 0x4F) << "the row scrolled in takes the colour in use";
}

TEST(ConsolePrinter, LineEndsAndTabsFollowThePrintColumn) {
    struct Case {
        const char* name;
        std::function<void(HeadlessConsole&)> act;
        std::string bytes;
    };
    const Case cases[] = {
        {"a printed line ends with CR LF", [](HeadlessConsole& c) { c.LPrintLine("abc"); },
         "abc\r\n"},
        {"tab moves to the column",
         [](HeadlessConsole& c) {
             c.LPrint("ab");
             // After "ab" the print column is 3, so two spaces bring it to 5.
             c.LPrintTab(5);
             c.LPrint("c");
         },
         "ab  c"},
        {"tab to the column already reached prints nothing",
         [](HeadlessConsole& c) {
             c.LPrint("abcd");
             // Four characters leave the column at 5, which is the target itself; this must not
             // count as being past it.
             c.LPrintTab(5);
             c.LPrint("e");
         },
         "abcde"},
        {"tab behind the column ends the line first",
         [](HeadlessConsole& c) {
             c.LPrint("abcdef");
             // The column is 7, beyond 3. The printer gets CR LF and then two spaces, so the "g"
             // stands in column 3 of a new line.
             c.LPrintTab(3);
             c.LPrint("g");
         },
         "abcdef\r\n  g"},
        {"a line end brings the column back to 1",
         [](HeadlessConsole& c) {
             c.LPrintLine("long line");
             // Counted from column 1 this takes 37 spaces. Had the nine characters of "long line"
             // still counted, only 28 would come out.
             c.LPrintTab(38);
             c.LPrintLine("[01]");
         },
         "long line\r\n" + std::string(37, ' ') + "[01]\r\n"},
        {"an empty line is a line end",
         [](HeadlessConsole& c) {
             c.LPrintLine("");
             c.LPrintLine("");
         },
         "\r\n\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessConsole con;
        c.act(con);
        // The bytes are read from the recorder's submitted jobs, so the job has to be ended before
        // the comparison.
        con.EndPrintJob();
        // An ASSERT, because the next line indexes the first job and must not run on an empty
        // list.
        ASSERT_EQ(con.Recorder().Submitted().size(), 1u);
        EXPECT_EQ(con.Recorder().Submitted()[0], c.bytes);
    }
}

TEST(ConsolePrinter, ADiscardedJobStartsTheNextOneAtColumnOne) {
    HeadlessConsole con;
    // Eleven characters put the column at 12. If that outlived the discard, the tab to 3 would
    // begin the next job with a CR LF.
    con.LPrint("half a line");
    con.DiscardPrintJob();
    con.LPrintTab(3);
    con.LPrint("x");
    con.EndPrintJob();
    ASSERT_EQ(con.Recorder().Submitted().size(), 1u);
    EXPECT_EQ(con.Recorder().Submitted()[0], "  x");
    EXPECT_EQ(con.Recorder().Discarded(), 1);
}

TEST(ConsoleKeysAndTones, ReadsAndTonesBringTheScreenUpToDateFirst) {
    HeadlessConsole con;
    // Two keys are queued, one for each way of reading below: Inkey takes the first and WaitKey
    // the second.
    con.AddKeys({"a", console::ExtendedKey(console::scan::kPgDn)});
    EXPECT_EQ(con.Inkey(), "a");
    EXPECT_EQ(con.Presents(), 1);
    // An extended key is two bytes, a zero and then a code, here 'Q'. The length is given because
    // a string built from the literal alone would stop at the zero.
    EXPECT_EQ(con.WaitKey(), std::string("\0Q", 2));
    EXPECT_EQ(con.Presents(), 2);
    con.Sound(4000, 0.5);
    con.Sound(2000, 1);
    // Each of the two tones adds one present to the two made by the key reads.
    EXPECT_EQ(con.Presents(), 4);
    const std::vector<console::RecordedTone> expected = {{4000, 0.5}, {2000, 1}};
    EXPECT_EQ(con.Tones(), expected);
}

}  // namespace
