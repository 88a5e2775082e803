// Printing from the viewer through the stand-in lp: the print menu, the exact bytes of a job
// (top margin, 58 lines to a page, numbered footers, CR LF, no form feed), Q stopping a job,
// a printer that fails and is put right or given up, a missing order form, and the viewer
// showing its document from line 1 again after each of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "tests/common/reference_printout.h"
#include "tests/e2e/manual_program.h"
#include "tests/e2e/viewer_model.h"

namespace e2e {
namespace {

using testing_support::PrintoutOfLines;

constexpr const char* kTerms[] = {"xterm-256color", "linux"};

// Lines of one length; every seventh holds a tab and bytes above 127, which the printer gets
// as they are.
std::vector<std::string> PrintLines(int count, const char* label) {
    std::vector<std::string> lines;
    for (int k = 1; k <= count; ++k) {
        char line[64];
        std::snprintf(line, sizeof line, "%s line %04d", label, k);
        lines.push_back(line);
        if (k % 7 == 3) lines.back() += "\t\xc9\xcd\xbb";
    }
    return lines;
}

std::string FileOf(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const auto& line : lines) bytes += line + "\r\n";
    return bytes;
}

// The menu on a cleared screen in bright white on blue.
std::string MenuDifference(const VtermScreen& screen, int colours) {
    const std::pair<int, std::string> texts[] = {
        {8, "1. Print complete manual."},
        {9, "2. Print Registration / Order form."},
        {10, "3. Return to document."},
        {12, "(Set your up your printer and paper then make a selection)"},
    };
    std::string problems;
    for (int row = 1; row <= 25; ++row) {
        std::string expected(80, ' ');
        for (const auto& [r, text] : texts) {
            if (r == row) expected.replace(9, text.size(), text);
        }
        problems += TextDifference(screen, row, 1, expected);
    }
    return problems + RegionColourDifference(screen, 1, 1, 25, 80, kWindowColour, colours);
}

// A message of a few lines at a column on a cleared screen, bright white on blue.
std::string MessageDifference(const VtermScreen& screen, int column,
                              const std::vector<std::pair<int, std::string>>& lines, int colours) {
    std::string problems;
    for (int row = 1; row <= 25; ++row) {
        std::string expected(80, ' ');
        for (const auto& [r, text] : lines) {
            if (r == row) expected.replace(static_cast<std::size_t>(column - 1), text.size(), text);
        }
        problems += TextDifference(screen, row, 1, expected);
    }
    return problems + RegionColourDifference(screen, 1, 1, 25, 80, kWindowColour, colours);
}

const std::vector<std::pair<int, std::string>> kPrinterFault = {
    {5, "THE PRINTER IS OUT OF PAPER OR YOU TURNED IT "},
    {6, "OFF! -- ADJUST THE PROBLEM THEN HIT A KEY    "},
};

const std::vector<std::pair<int, std::string>> kMissingOrderForm = {
    {10, "Sorry, I can't find the file ORDERFRM.TXT. This file "},
    {11, "must be available in this directory.  Please copy  "},
    {12, "this file to this directory and reattempt.         "},
    {14, "             PRESS ANY KEY TO CONTINUE             "},
};

// The viewer on a manual (and perhaps an order form), moved off line 1 and column 1 so that
// its coming back at the start shows.
class PrintRun {
 public:
    PrintRun(const char* term, const std::vector<std::string>& manual)
        : lines_(ReadDocumentLines(FileOf(manual))), term_(term) {
        sandbox_.Write("MANUAL.TXT", FileOf(manual));
    }
    const Sandbox& Box() const { return sandbox_; }
    ProgramRun& Session() { return *session_; }
    int Colours() const { return TerminalColours(term_); }

    std::string Start() {
        session_.emplace(sandbox_, ManualOptions(term_));
        std::string shown = WaitForView(*session_, lines_, View{});
        if (!shown.empty()) return shown;
        session_->Press(Key::Down);
        session_->Press(Key::Right);
        if (!session_->WaitFor(
                [&](const VtermScreen& s) { return WindowDifference(s, lines_, 2, 2).empty(); })) {
            return "Down and Right did not move the window\n" + session_->Dump();
        }
        return "";
    }

    std::string OpenMenu() {
        session_->Type("p");
        auto menu = [&](const VtermScreen& s) { return MenuDifference(s, Colours()).empty(); };
        if (session_->WaitFor(menu)) return "";
        return MenuDifference(session_->Screen(), Colours()) + session_->Dump();
    }

    std::string WaitForMessage(int column, const std::vector<std::pair<int, std::string>>& text) {
        auto shown = [&](const VtermScreen& s) {
            return MessageDifference(s, column, text, Colours()).empty();
        };
        if (session_->WaitFor(shown)) return "";
        return MessageDifference(session_->Screen(), column, text, Colours()) + session_->Dump();
    }

    // The document from line 1, column 1, in a frame drawn afresh.
    std::string WaitForDocumentAgain() { return WaitForView(*session_, lines_, View{}); }

    // The terminal bells (the tones, on a terminal without a speaker) rung so far.
    std::size_t Bells() const {
        const std::string& raw = session_->RawOutput();
        return static_cast<std::size_t>(std::count(raw.begin(), raw.end(), '\a'));
    }
    std::string WaitForBells(std::size_t count) {
        if (session_->WaitFor([&](const VtermScreen&) { return Bells() >= count; })) return "";
        return std::to_string(Bells()) + " bells, expected " + std::to_string(count) + "\n" +
               session_->Dump();
    }

    // A key for the printer-fault message. The keys typed while its tones sound are thrown
    // away, and the end of the last tone cannot be seen: the key is typed again until the
    // message goes.
    std::string PressForPrinterFault(const std::string& bytes) {
        auto gone = [&](const VtermScreen& s) {
            return !MessageDifference(s, 17, kPrinterFault, Colours()).empty();
        };
        for (int attempt = 0; attempt < 10; ++attempt) {
            session_->SendBytes(bytes);
            if (session_->WaitFor(gone, 500ms)) return "";
        }
        return "the message stayed after ten keys\n" + session_->Dump();
    }

 private:
    Sandbox sandbox_;
    std::vector<std::string> lines_;
    std::string term_;
    std::optional<ProgramRun> session_;
};

struct JobCase {
    const char* name;
    const char* choice;
    int manualLines;
    int orderFormLines;  // -1: no order form
};

const JobCase kJobCases[] = {
    {"empty order form", "2", 30, 0},
    {"58 lines", "1", 58, -1},
    {"59 lines", "1", 59, -1},
    {"600 lines", "1", 600, -1},
    {"order form of 59 lines", "2", 30, 59},
};

TEST(Printing, JobBytesArriveExactlyAndTheViewerStartsAgain) {
    for (const char* term : kTerms) {
        for (const auto& c : kJobCases) {
            SCOPED_TRACE(std::string(term) + ", " + c.name);
            auto manual = PrintLines(c.manualLines, "Manual");
            auto orderForm = PrintLines(std::max(c.orderFormLines, 0), "Order form");
            PrintRun run(term, manual);
            if (c.orderFormLines >= 0) run.Box().Write("ORDERFRM.TXT", FileOf(orderForm));
            ASSERT_TRUE(Holds(run.Start()));
            ASSERT_TRUE(Holds(run.OpenMenu()));
            run.Session().Type(c.choice);
            ASSERT_TRUE(Holds(run.WaitForDocumentAgain()));
            auto jobs = run.Box().CapturedJobs();
            ASSERT_EQ(jobs.size(), 1u);
            EXPECT_EQ(jobs[0].Bytes,
                      PrintoutOfLines(std::string(c.choice) == "1" ? manual : orderForm).Bytes);
            EXPECT_EQ(jobs[0].Arguments, (std::vector<std::string>{"-s", "-o", "raw"}));
        }
    }
}

std::vector<std::string> SplitAtLineEnds(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
        lines.push_back(bytes.substr(start, end - start));
    }
    EXPECT_EQ(start, bytes.size()) << "the job does not end with CR LF";
    return lines;
}

// The same job read as pages of 66 lines: four empty, 58 of text, an empty one, the page
// number in brackets from column 38, two empty; the last page without a footer.
TEST(Printing, SixHundredLinesMakeElevenPagesOfSixtySix) {
    auto manual = PrintLines(600, "Manual");
    PrintRun run("xterm-256color", manual);
    ASSERT_TRUE(Holds(run.Start()));
    ASSERT_TRUE(Holds(run.OpenMenu()));
    run.Session().Type("1");
    ASSERT_TRUE(Holds(run.WaitForDocumentAgain()));
    auto jobs = run.Box().CapturedJobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].Bytes.find('\f'), std::string::npos);
    auto printed = SplitAtLineEnds(jobs[0].Bytes);
    ASSERT_EQ(printed.size(), 10u * 66 + 4 + 20);
    for (std::size_t page = 0; page <= 10; ++page) {
        SCOPED_TRACE("page " + std::to_string(page + 1));
        const std::string* at = &printed[page * 66];
        for (int i = 0; i < 4; ++i) EXPECT_EQ(at[i], "");
        std::size_t textLines = page < 10 ? 58 : 20;
        for (std::size_t i = 0; i < textLines; ++i) EXPECT_EQ(at[4 + i], manual[page * 58 + i]);
        if (page == 10) break;
        EXPECT_EQ(at[62], "");
        EXPECT_EQ(at[63], std::string(37, ' ') + "(" + (page < 9 ? "0" : "") +
                              std::to_string(page + 1) + ")");
        EXPECT_EQ(at[64], "");
        EXPECT_EQ(at[65], "");
    }
}

// Q typed with the choice stops the job before its first text line; what was printed is one
// job, the start of the whole one.
TEST(Printing, QStopsTheJob) {
    auto manual = PrintLines(2000, "Manual");
    std::string whole = PrintoutOfLines(manual).Bytes;
    for (const char* stop : {"Q", "q"}) {
        SCOPED_TRACE(stop);
        PrintRun run("xterm-256color", manual);
        ASSERT_TRUE(Holds(run.Start()));
        ASSERT_TRUE(Holds(run.OpenMenu()));
        run.Session().SendBytes(std::string("1") + stop);
        ASSERT_TRUE(Holds(run.WaitForDocumentAgain()));
        auto jobs = run.Box().CapturedJobs();
        ASSERT_EQ(jobs.size(), 1u);
        const std::string& job = jobs[0].Bytes;
        EXPECT_LT(job.size(), whole.size());
        EXPECT_EQ(whole.compare(0, job.size(), job), 0) << "not the start of the whole job";
        ASSERT_GE(job.size(), 8u);
        EXPECT_EQ(job.substr(job.size() - 2), "\r\n");
    }
}

TEST(Printing, ThreeAndEscapeReturnWithoutPrinting) {
    for (const char* term : kTerms) {
        for (bool escape : {true, false}) {
            SCOPED_TRACE(std::string(term) + ", " + (escape ? "Escape" : "3"));
            PrintRun run(term, PrintLines(30, "Manual"));
            run.Box().Write("ORDERFRM.TXT", FileOf(PrintLines(5, "Order form")));
            ASSERT_TRUE(Holds(run.Start()));
            ASSERT_TRUE(Holds(run.OpenMenu()));
            if (escape) {
                run.Session().Press(Key::Escape);
            } else {
                run.Session().Type("3");
            }
            ASSERT_TRUE(Holds(run.WaitForDocumentAgain()));
            EXPECT_TRUE(run.Box().CapturedJobs().empty());
            // Escape in the menu does not end the program: the next Escape does.
            run.Session().Press(Key::Escape);
            auto exit = run.Session().WaitExit();
            ASSERT_TRUE(exit) << run.Session().Dump();
            EXPECT_TRUE(exit->Exited && exit->Code == 0) << exit->Describe();
        }
    }
}

// Keys that choose nothing leave the menu waiting; the choice after them is carried out alone.
TEST(Printing, OtherKeysInTheMenuChangeNothing) {
    auto orderForm = PrintLines(5, "Order form");
    PrintRun run("xterm-256color", PrintLines(30, "Manual"));
    run.Box().Write("ORDERFRM.TXT", FileOf(orderForm));
    ASSERT_TRUE(Holds(run.Start()));
    ASSERT_TRUE(Holds(run.OpenMenu()));
    run.Session().Type("q04");
    run.Session().Press(Key::F1);
    run.Session().Press(Key::Up);
    run.Session().Type("2");
    ASSERT_TRUE(Holds(run.WaitForDocumentAgain()));
    auto jobs = run.Box().CapturedJobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].Bytes, PrintoutOfLines(orderForm).Bytes);
}

// A printer that fails shows the message; once it works again a key prints the job whole,
// from its top margin, as one job.
TEST(PrinterFault, KeyAfterTheMessageRestartsTheJobWhole) {
    for (const char* term : kTerms) {
        SCOPED_TRACE(term);
        auto manual = PrintLines(100, "Manual");
        PrintRun run(term, manual);
        ASSERT_TRUE(Holds(run.Start()));
        run.Box().SetPrinterFailing(true);
        ASSERT_TRUE(Holds(run.OpenMenu()));
        std::size_t bells = run.Bells();
        run.Session().Type("1");
        ASSERT_TRUE(Holds(run.WaitForMessage(17, kPrinterFault)));
        // Two tones; the terminal has no speaker, so each rings its bell.
        ASSERT_TRUE(Holds(run.WaitForBells(bells + 2)));
        run.Box().SetPrinterFailing(false);
        ASSERT_TRUE(Holds(run.PressForPrinterFault("x")));
        ASSERT_TRUE(Holds(run.WaitForDocumentAgain()));
        auto jobs = run.Box().CapturedJobs();
        ASSERT_EQ(jobs.size(), 1u);
        EXPECT_EQ(jobs[0].Bytes, PrintoutOfLines(manual).Bytes);
    }
}

// Escape at the message gives the job up, even with the printer working again by then.
TEST(PrinterFault, EscapeAtTheMessageGivesTheJobUp) {
    for (const char* term : kTerms) {
        SCOPED_TRACE(term);
        PrintRun run(term, PrintLines(100, "Manual"));
        ASSERT_TRUE(Holds(run.Start()));
        run.Box().SetPrinterFailing(true);
        ASSERT_TRUE(Holds(run.OpenMenu()));
        std::size_t bells = run.Bells();
        run.Session().Type("1");
        ASSERT_TRUE(Holds(run.WaitForMessage(17, kPrinterFault)));
        ASSERT_TRUE(Holds(run.WaitForBells(bells + 2)));
        run.Box().SetPrinterFailing(false);
        ASSERT_TRUE(Holds(run.PressForPrinterFault(run.Session().BytesFor(Key::Escape))));
        ASSERT_TRUE(Holds(run.WaitForDocumentAgain()));
        EXPECT_TRUE(run.Box().CapturedJobs().empty());
    }
}

TEST(PrinterFault, MissingOrderFormIsNamedAndTheDocumentComesBack) {
    for (const char* term : kTerms) {
        SCOPED_TRACE(term);
        PrintRun run(term, PrintLines(30, "Manual"));
        ASSERT_TRUE(Holds(run.Start()));
        ASSERT_TRUE(Holds(run.OpenMenu()));
        std::size_t bells = run.Bells();
        run.Session().Type("2");
        ASSERT_TRUE(Holds(run.WaitForMessage(12, kMissingOrderForm)));
        ASSERT_TRUE(Holds(run.WaitForBells(bells + 1)));
        run.Session().Type("x");
        ASSERT_TRUE(Holds(run.WaitForDocumentAgain()));
        EXPECT_TRUE(run.Box().CapturedJobs().empty());
    }
}

}  // namespace
}  // namespace e2e
