// Manuals and order forms whose lines end the way of any platform (LF, a lone CR, or a mix of
// those and CR LF), through the terminal: the window, the keys, End, the search and printing
// give exactly what the same text with CR LF ends gives, as the tests' own reading of the CR LF
// text and the printer pages written out from it say.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/common/reference_document.h"
#include "tests/common/reference_printout.h"
#include "tests/e2e/manual_program.h"
#include "tests/e2e/viewer_model.h"

namespace e2e {
namespace {

using testing_support::PrintoutOfLines;

// 100 lines with CR LF ends: line 2 is the longest, 100 characters; every tenth from line 4 is
// empty (after a CR it makes CR CR LF, after an LF LF LF); lines of 80 to 83 characters put
// their line ends on and around the last byte of a block of 82; line 30 holds a tab; "needle"
// stands in lines 60 and 90 from character 12.
std::string CrLfManual() {
    std::string bytes;
    for (int k = 1; k <= 100; ++k) {
        char number[16];
        std::snprintf(number, sizeof number, "Line %03d", k);
        std::string line = number;
        if (k == 2) {
            for (char c = 'A'; line.size() < 100; c = c == 'Z' ? 'A' : c + 1) line.push_back(c);
        } else if (k == 30) {
            line += "\tafter a tab";
        } else if (k == 60 || k == 90) {
            line += " a needle";
        } else if (k % 10 == 4) {
            line.clear();
        } else if (k % 17 >= 5 && k % 17 <= 8) {
            line.resize(static_cast<std::size_t>(75 + k % 17), '.');
        }
        bytes += line + "\r\n";
    }
    return bytes;
}

// Keys sent together, then where the viewer must stand. With 100 lines the index ends at 101,
// so once End has indexed them the right diamond sits at (top * 20) / 101, and the bottom one
// at (76 * left) / 100.
struct Step {
    std::vector<Key> Keys;
    View Where;
};

const Step kSteps[] = {
    {{Key::End}, {79, 1, 15, 0}},
    {{Key::Up, Key::Up}, {77, 1, 15, 0}},
    {{Key::Down}, {78, 1, 15, 0}},
    {{Key::PageDown}, {79, 1, 15, 0}},
    {{Key::Home}, {1, 1, 0, 0}},
    {{Key::PageDown, Key::PageDown}, {45, 1, 8, 0}},
    {{Key::Down, Key::Down, Key::Down}, {48, 1, 9, 0}},
    {{Key::Up}, {47, 1, 9, 0}},
    {{Key::PageUp}, {25, 1, 4, 0}},
    {{Key::Right, Key::Right}, {25, 3, 4, 2}},
    {{Key::End}, {79, 3, 15, 2}},
    {{Key::PageUp, Key::PageUp, Key::PageUp, Key::PageUp}, {1, 3, 0, 2}},
};

TEST(LineEnds, KeysAndEndMoveTheWindowAsOverCrLf) {
    const std::vector<std::string> lines = ReadDocumentLines(CrLfManual());
    ASSERT_EQ(lines.size(), 100u) << "the reference itself";
    for (const auto& form : testing_support::OtherLineEnds(CrLfManual())) {
        SCOPED_TRACE(form.Name);
        Sandbox sandbox;
        sandbox.Write("MANUAL.TXT", form.Bytes);
        ProgramRun session(sandbox, ManualOptions());
        ASSERT_TRUE(Holds(WaitForView(session, lines, View{})));
        for (std::size_t i = 0; i < std::size(kSteps); ++i) {
            std::string keys;
            for (Key key : kSteps[i].Keys) keys += session.BytesFor(key);
            SCOPED_TRACE("step " + std::to_string(i + 1));
            session.SendBytes(keys);
            ASSERT_TRUE(Holds(WaitForView(session, lines, kSteps[i].Where)));
        }
    }
}

// F3 finds "needle" in line 60 (the window's top line becomes 59, the match on screen row 3
// from column 13), F3 and Enter again in line 90 (the last page, row 13), then in line 60
// again.
TEST(LineEnds, SearchFindsTheMatchesOfCrLf) {
    const std::vector<std::string> lines = ReadDocumentLines(CrLfManual());
    for (const auto& form : testing_support::OtherLineEnds(CrLfManual())) {
        SCOPED_TRACE(form.Name);
        Sandbox sandbox;
        sandbox.Write("MANUAL.TXT", form.Bytes);
        ProgramRun session(sandbox, ManualOptions());
        ASSERT_TRUE(Holds(WaitForView(session, lines, View{})));
        session.Press(Key::End);
        ASSERT_TRUE(Holds(WaitForView(session, lines, View{79, 1, 15, 0})));
        session.Press(Key::Home);
        ASSERT_TRUE(Holds(WaitForView(session, lines, View{})));
        session.Press(Key::F3);
        ASSERT_TRUE(session.WaitForText(6, 11, " Enter Search Text: ")) << session.Dump();
        session.Type("needle");
        session.Press(Key::Enter);
        EXPECT_TRUE(Holds(WaitForMatch(session, lines, {59, 1, 11, 0}, 3, 13, 6)));
        session.Press(Key::F3);
        ASSERT_TRUE(session.WaitForText(6, 32, "NEEDLE")) << session.Dump();
        session.Press(Key::Enter);
        EXPECT_TRUE(Holds(WaitForMatch(session, lines, {79, 1, 15, 0}, 13, 13, 6)));
        session.Press(Key::F3);
        ASSERT_TRUE(session.WaitForText(6, 32, "NEEDLE")) << session.Dump();
        session.Press(Key::Enter);
        EXPECT_TRUE(Holds(WaitForMatch(session, lines, {59, 1, 11, 0}, 3, 13, 6)));
    }
}

// An order form of 70 lines with CR LF ends: a heading, empty lines, fields with tabs and
// bytes above 127, which the printer gets as they are.
std::string CrLfOrderForm() {
    std::string bytes = "ORDER FORM\r\n\r\n";
    for (int k = 1; k <= 68; ++k) {
        bytes += k % 5 == 0 ? std::string() : "Item " + std::to_string(k) + ":\t____\xc9\xcd\xbb";
        bytes += "\r\n";
    }
    return bytes;
}

// Printing the manual (choice 1) or the order form (2) sends the lines of the CR LF text, each
// ended by CR LF, in pages of 58; the viewer then shows the manual from line 1 again.
TEST(LineEnds, PrintingSendsTheLinesOfCrLf) {
    const std::vector<std::string> manualLines = testing_support::ReferencePrintLines(CrLfManual());
    const std::vector<std::string> formLines =
        testing_support::ReferencePrintLines(CrLfOrderForm());
    ASSERT_EQ(manualLines.size(), 100u) << "the reference itself";
    ASSERT_EQ(formLines.size(), 70u) << "the reference itself";
    const std::vector<std::string> shown = ReadDocumentLines(CrLfManual());
    const struct {
        const char* Name;
        std::string Manual;
        std::string OrderForm;
        const char* Choice;
        std::string Expected;
    } cases[] = {
        {"LF manual", testing_support::WithLineEnds(CrLfManual(), "\n"), "", "1",
         PrintoutOfLines(manualLines).Bytes},
        {"CR manual", testing_support::WithLineEnds(CrLfManual(), "\r"), "", "1",
         PrintoutOfLines(manualLines).Bytes},
        {"mixed manual", testing_support::WithMixedLineEnds(CrLfManual()), "", "1",
         PrintoutOfLines(manualLines).Bytes},
        {"LF order form", CrLfManual(), testing_support::WithLineEnds(CrLfOrderForm(), "\n"), "2",
         PrintoutOfLines(formLines).Bytes},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Sandbox sandbox;
        sandbox.Write("MANUAL.TXT", c.Manual);
        if (!c.OrderForm.empty()) sandbox.Write("ORDERFRM.TXT", c.OrderForm);
        ProgramRun session(sandbox, ManualOptions());
        ASSERT_TRUE(Holds(WaitForView(session, shown, View{})));
        // Moved off line 1, so that the viewer's starting over shows; the diamond may or may
        // not have followed, as far as the background indexing has come.
        session.Press(Key::PageDown);
        ASSERT_TRUE(session.WaitFor([&](const VtermScreen& s) {
            return WindowDifference(s, shown, 23, 1).empty();
        })) << session.Dump();
        session.Type("p");
        ASSERT_TRUE(session.WaitForText(8, 10, "1. Print complete manual.")) << session.Dump();
        session.Type(c.Choice);
        ASSERT_TRUE(Holds(WaitForView(session, shown, View{})));
        auto jobs = sandbox.CapturedJobs();
        ASSERT_EQ(jobs.size(), 1u);
        EXPECT_EQ(jobs[0].Bytes, c.Expected);
    }
}

}  // namespace
}  // namespace e2e
