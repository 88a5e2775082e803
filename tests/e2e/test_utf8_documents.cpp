// Manuals and order forms in UTF-8, through the terminal: the sample manual and order form
// written out as UTF-8 by the C library (with and without the byte-order mark, CR LF and LF
// ends) show, scroll, search and print exactly as the code page 437 originals, as the tests'
// own reading of the originals and the printer pages written out from them say; characters the
// code page lacks and ill-formed bytes show as the square (254); and a document is judged by
// its start alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/common/reference_document.h"
#include "tests/common/reference_printout.h"
#include "tests/common/utf8_reference.h"
#include "tests/e2e/manual_program.h"
#include "tests/e2e/viewer_model.h"

#ifndef MANUAL_SAMPLES_DIR
#error "MANUAL_SAMPLES_DIR must name the folder of the sample manual"
#endif

namespace e2e {
namespace {

using testing_support::Cp437AsUtf8;
using testing_support::kByteOrderMark;
using testing_support::PrintoutOfLines;
using testing_support::ReferencePrintLines;
using testing_support::WithLineEnds;

std::string Sample(const char* name) {
    std::ifstream in(std::string(MANUAL_SAMPLES_DIR) + "/" + name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

struct Form {
    const char* Name;
    std::string Bytes;
};

// The original, and the same text written out as UTF-8 in the four ways a Linux system may
// hold it.
std::vector<Form> FormsOf(const std::string& cp437) {
    const std::string utf8 = Cp437AsUtf8(cp437);
    const std::string mark(kByteOrderMark);
    return {
        {"code page 437", cp437},
        {"UTF-8, CR LF", utf8},
        {"UTF-8 with the mark, CR LF", mark + utf8},
        {"UTF-8, LF", WithLineEnds(utf8, "\n")},
        {"UTF-8 with the mark, LF", mark + WithLineEnds(utf8, "\n")},
    };
}

// Where the viewer stands once End has indexed the whole document of `count` lines: the index
// ends at count + 1, the right diamond at (top * 20) / (count + 1), the bottom one at
// (76 * left) / the longest line.
View Indexed(int top, int left, int count, int longest) {
    return View{top, left, (top * 20) / (count + 1), (76 * left) / longest};
}

// The keys over the sample manual (644 lines) and the search for "Renée" (typed in UTF-8),
// which stands in line 625, on the last page.
TEST(Utf8Documents, TheSampleManualShowsScrollsAndSearchesAsTheOriginal) {
    const std::string original = Sample("MANUAL.TXT");
    const std::vector<std::string> lines = ReadDocumentLines(original);
    ASSERT_EQ(lines.size(), 644u) << "the reference itself";
    const int count = static_cast<int>(lines.size());
    int longest = 0;
    for (const auto& line : lines) longest = std::max(longest, static_cast<int>(line.size()));
    const int last = count - kWindowHeight + 1;
    const std::size_t at = lines[624].find(
        "Ren\x82"
        "e");
    ASSERT_NE(at, std::string::npos) << "the reference itself";
    const int matchColumn = kFirstTextColumn + static_cast<int>(at);
    const int matchRow = kFirstTextRow + 624 - (last - 1);
    const struct {
        std::vector<Key> Keys;
        View Where;
    } steps[] = {
        {{Key::End}, Indexed(last, 1, count, longest)},
        {{Key::Home}, View{}},
        {{Key::PageDown, Key::PageDown}, Indexed(45, 1, count, longest)},
        {{Key::Right, Key::Right, Key::Right}, Indexed(45, 4, count, longest)},
        {{Key::Down, Key::Down}, Indexed(47, 4, count, longest)},
        {{Key::Up, Key::Left, Key::Left, Key::Left}, Indexed(46, 1, count, longest)},
        {{Key::PageUp, Key::PageUp, Key::PageUp}, View{}},
    };
    for (const Form& form : FormsOf(original)) {
        SCOPED_TRACE(form.Name);
        Sandbox sandbox;
        sandbox.Write("MANUAL.TXT", form.Bytes);
        ProgramRun session(sandbox, ManualOptions());
        ASSERT_TRUE(Holds(WaitForView(session, lines, View{})));
        for (std::size_t i = 0; i < std::size(steps); ++i) {
            SCOPED_TRACE("step " + std::to_string(i + 1));
            std::string keys;
            for (Key key : steps[i].Keys) keys += session.BytesFor(key);
            session.SendBytes(keys);
            ASSERT_TRUE(Holds(WaitForView(session, lines, steps[i].Where)));
        }
        session.Press(Key::F3);
        ASSERT_TRUE(session.WaitForText(6, 11, " Enter Search Text: ")) << session.Dump();
        session.SendBytes(
            "ren\xC3\xA9"
            "e");
        session.Press(Key::Enter);
        EXPECT_TRUE(Holds(WaitForMatch(session, lines, Indexed(last, 1, count, longest), matchRow,
                                       matchColumn, 5)));
    }
}

// Printing the manual (choice 1) or the order form (2) sends the lines of the original, each
// ended by CR LF, in pages of 58: the code page 437 bytes a PC printer was sent.
TEST(Utf8Documents, PrintingSendsTheOriginalsLines) {
    const std::string manual = Sample("MANUAL.TXT");
    const std::string orderForm = Sample("ORDERFRM.TXT");
    const std::vector<std::string> shown = ReadDocumentLines(manual);
    const std::string manualPages = PrintoutOfLines(ReferencePrintLines(manual)).Bytes;
    const std::string formPages = PrintoutOfLines(ReferencePrintLines(orderForm)).Bytes;
    const std::vector<Form> manualForms = FormsOf(manual);
    const std::vector<Form> formForms = FormsOf(orderForm);
    for (std::size_t k = 0; k < manualForms.size(); ++k) {
        for (const char* choice : {"1", "2"}) {
            SCOPED_TRACE(std::string(manualForms[k].Name) + ", choice " + choice);
            Sandbox sandbox;
            sandbox.Write("MANUAL.TXT", manualForms[k].Bytes);
            sandbox.Write("ORDERFRM.TXT", formForms[k].Bytes);
            ProgramRun session(sandbox, ManualOptions());
            ASSERT_TRUE(Holds(WaitForView(session, shown, View{})));
            session.Type("p");
            ASSERT_TRUE(session.WaitForText(8, 10, "1. Print complete manual.")) << session.Dump();
            session.Type(choice);
            ASSERT_TRUE(Holds(WaitForView(session, shown, View{})));
            auto jobs = sandbox.CapturedJobs();
            ASSERT_EQ(jobs.size(), 1u);
            EXPECT_EQ(jobs[0].Bytes, std::string(choice) == "1" ? manualPages : formPages);
        }
    }
}

// Each case: a document and the same text in code page 437 as the window must show it.
struct ShownCase {
    const char* Name;
    std::string Bytes;
    std::string Shown;
};

// Lines of plain text that fill more than the judged start (64 KiB), each 330 characters.
std::string PastTheJudgedStart() {
    std::string text;
    for (int k = 0; text.size() <= 64 * 1024; ++k) {
        text += "Plain line " + std::to_string(k) + " " + std::string(310, '.') + "\r\n";
    }
    return text;
}

// Characters the code page lacks (the wide Han among them) take one cell each, as the square;
// ill-formed bytes after a well-formed start do too; a document whose first byte beyond ASCII
// comes after the judged start stays code page 437, and so does a UTF-8 one whose does.
TEST(Utf8Documents, WhatTheCodePageLacksAndTheJudgementByTheStart) {
    const std::string plain = PastTheJudgedStart();
    const ShownCase cases[] = {
        {"characters outside the code page",
         "Price: 5 \xE2\x82\xAC, \xE4\xB8\xAD\xE6\x96\x87 and \xF0\x9F\x98\x80 | end\r\n"
         "caf\xC3\xA9 \xE2\x95\x94\xE2\x95\x90\xE2\x95\x97 \xE2\x98\xBA\r\n",
         "Price: 5 \xFE, \xFE\xFE and \xFE | end\r\ncaf\x82 \xC9\xCD\xBB \x01\r\n"},
        {"ill-formed bytes after a well-formed start",
         "caf\xC3\xA9\r\n" + plain + "bad \x82\xC0\xAF \xE2\x95 end\r\n",
         "caf\x82\r\n" + plain + "bad \xFE\xFE\xFE \xFE end\r\n"},
        {"code page 437, its first byte beyond ASCII late",
         "plain\r\n" + plain + "\xC9\xCD\xBB caf\x82\r\n",
         "plain\r\n" + plain + "\xC9\xCD\xBB caf\x82\r\n"},
        {"UTF-8 beyond ASCII only after the judged start", "plain\r\n" + plain + "caf\xC3\xA9\r\n",
         "plain\r\n" + plain + "caf\xC3\xA9\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::vector<std::string> lines = ReadDocumentLines(c.Shown);
        const int count = static_cast<int>(lines.size());
        Sandbox sandbox;
        sandbox.Write("MANUAL.TXT", c.Bytes);
        ProgramRun session(sandbox, ManualOptions());
        ASSERT_TRUE(Holds(WaitForView(session, lines, View{})));
        if (count > kWindowHeight) {
            int longest = 0;
            for (const auto& line : lines) longest = std::max(longest, int(line.size()));
            session.Press(Key::End);
            EXPECT_TRUE(Holds(WaitForView(session, lines,
                                          Indexed(count - kWindowHeight + 1, 1, count, longest))));
        }
    }
}

}  // namespace
}  // namespace e2e
