// Printing through each kind of queue of the tests' own scheduler, as a user prints: the
// program started with LPDEST naming the queue, P, then 1 or 2. The raw and text-only queues'
// devices must get the PC's bytes exactly; the PostScript (Letter), PDF (A4) and driverless
// (A4) queues' devices must get one sheet for each page (two where a page's wide lines wrap
// past the sheet), none blank, with ink in exactly the line places that the page's lines take.
// A driverless job takes 7 to 20 seconds, so each document goes to all the queues at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/common/reference_printout.h"
#include "tests/e2e/manual_program.h"
#include "tests/spooler/sheet_model.h"
#include "tests/spooler/sheet_raster.h"
#include "tests/spooler/spool_folder.h"

namespace spooler_tests {
namespace {

using namespace std::chrono_literals;
using e2e::ProgramRun;
using e2e::Sandbox;

constexpr auto kJobPatience = 60s;  // the driverless printer is slow

struct Queue {
    const char* Name;
    const char* Folder;   // in the scheduler's folder
    const Paper* Sheets;  // nothing: the queue's device gets the PC's bytes
};

const Queue kQueues[] = {
    {"manualtest", "jobs", nullptr},         {"manualtext", "jobs-manualtext", nullptr},
    {"manualps", "jobs-manualps", &kLetter}, {"manualpdf", "jobs-manualpdf", &kA4},
    {"manualipp", "jobs-manualipp", &kA4},
};

std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Every character of codes 32 to 255, 32 to a line, and a line of tabs between box drawing.
std::string EveryCharacterDocument() {
    std::string text;
    for (int code = 32; code < 256; ++code) {
        text += static_cast<char>(code);
        if (code % 32 == 31) text += "\r\n";
    }
    text += "\xba\t\xba\t\t\xba\r\n\xc8\xcd\xcd\xbc\r\n";
    return text;
}

// What the sheets differ in from those the pages make, or "".
std::string SheetDifference(const std::vector<RasterSheet>& got,
                            const std::vector<SheetLines>& expected, const Paper& paper) {
    std::ostringstream problems;
    if (got.size() != expected.size()) {
        problems << got.size() << " sheets, expected " << expected.size() << "\n";
    }
    for (std::size_t i = 0; i < got.size(); ++i) {
        const RasterSheet& sheet = got[i];
        if (std::abs(sheet.Width - paper.WidthPoints) > 1 ||
            std::abs(sheet.Height - paper.HeightPoints) > 1) {
            problems << "sheet " << i + 1 << " is " << sheet.Width << " x " << sheet.Height
                     << ", not " << paper.Name << "\n";
        }
        if (sheet.Blank) problems << "sheet " << i + 1 << " is blank\n";
        SheetLines lines = sheet.Lines;
        lines.resize(static_cast<std::size_t>(paper.Lines()), false);
        if (i < expected.size() && lines != expected[i]) {
            problems << "sheet " << i + 1 << "'s inked line places:\n  got      "
                     << ShowSheet(lines) << "\n  expected " << ShowSheet(expected[i]) << "\n";
        }
    }
    return problems.str();
}

class SheetQueues : public ::testing::Test {
 protected:
    void SetUp() override {
        const char* spooler = std::getenv("MANUAL_TEST_SPOOLER");
        if (spooler == nullptr || *spooler == '\0') {
            GTEST_SKIP() << "no test spooler is set up: scripts/spooler.sh start sets one up";
        }
        for (const char* name : {"CUPS_SERVER", "CUPS_SERVERROOT", "CUPS_STATEDIR"}) {
            const char* value = std::getenv(name);
            ASSERT_TRUE(value != nullptr) << name << " is not set";
            scheduler_.push_back(std::string(name) + "=" + value);
        }
        for (const Queue& queue : kQueues) {
            std::filesystem::path folder = std::filesystem::path(spooler) / queue.Folder;
            if (!std::filesystem::is_directory(folder)) {
                // Only the driverless printer may be missing (no ippeveprinter here).
                ASSERT_STREQ(queue.Name, "manualipp") << folder << " is missing";
                std::cerr << "no driverless queue in the test spooler: it is left out\n";
                continue;
            }
            queues_.push_back({queue, SpoolFolder(folder)});
        }
        std::filesystem::remove(sandbox_.BinDirectory() / "lp");  // the real lp
    }

    // Prints the work folder's `file` (menu choice `choice`) on every queue at once and checks
    // what each device got.
    void PrintEverywhere(const std::string& choice, const std::string& file) {
        std::string pcBytes = testing_support::PrintoutOfFile(sandbox_.Read(file)).Bytes;
        std::vector<std::unique_ptr<ProgramRun>> sessions;
        for (auto& [queue, folder] : queues_) {
            folder.MarkPresent();
            e2e::SessionOptions options = e2e::ManualOptions();
            options.ExtraEnvironment = scheduler_;
            options.ExtraEnvironment.push_back(std::string("LPDEST=") + queue.Name);
            sessions.push_back(std::make_unique<ProgramRun>(sandbox_, options));
        }
        for (auto& session : sessions) {
            ASSERT_TRUE(session->WaitForTextAnywhere("[ MANUAL.TXT ]")) << session->Dump();
            session->Type("p");
            ASSERT_TRUE(session->WaitForText(8, 10, "1. Print complete manual."))
                << session->Dump();
            session->Type(choice);
        }
        for (auto& session : sessions) {
            // Back at the document once lp has the whole job; then the program ends.
            ASSERT_TRUE(session->WaitForTextAnywhere("[ MANUAL.TXT ]")) << session->Dump();
            session->Press(e2e::Key::Escape);
            auto exit = session->WaitExit();
            ASSERT_TRUE(exit && exit->Exited && exit->Code == 0) << session->Dump();
            EXPECT_EQ(session->RawOutput().find("was not printed"), std::string::npos);
        }
        for (auto& [queue, folder] : queues_) {
            SCOPED_TRACE(queue.Name);
            std::vector<std::string> jobs = folder.WaitForNewJobs(1, kJobPatience);
            ASSERT_EQ(jobs.size(), 1u) << "jobs that reached " << queue.Name;
            if (queue.Sheets == nullptr) {
                EXPECT_EQ(testing_support::PrintoutDifference(pcBytes, jobs[0]), "");
                continue;
            }
            std::filesystem::path work = sandbox_.Home() / ("sheets-" + std::to_string(++prints_));
            std::filesystem::create_directories(work);
            std::filesystem::path job = work / "job";
            std::ofstream(job, std::ios::binary) << jobs[0];
            std::string why;
            std::vector<RasterSheet> sheets = RasterSheets(job, work, why);
            ASSERT_FALSE(sheets.empty()) << why;
            EXPECT_EQ(
                SheetDifference(sheets, ExpectedSheets(pcBytes, *queue.Sheets), *queue.Sheets), "");
        }
    }

    Sandbox sandbox_;
    std::vector<std::string> scheduler_;
    std::vector<std::pair<Queue, SpoolFolder>> queues_;
    int prints_ = 0;
};

TEST_F(SheetQueues, TheSamplesComeOutPageForPageOnEveryKindOfPrinter) {
    for (const char* name : {"MANUAL.TXT", "ORDERFRM.TXT"}) {
        sandbox_.Write(name, ReadFile(std::filesystem::path(MANUAL_SAMPLES) / name));
    }
    {
        SCOPED_TRACE("the order form");
        PrintEverywhere("2", "ORDERFRM.TXT");
    }
    {
        SCOPED_TRACE("the manual");
        PrintEverywhere("1", "MANUAL.TXT");
    }
}

TEST_F(SheetQueues, EveryCharacterOfTheCodePagePrintsInItsPlace) {
    sandbox_.Write("MANUAL.TXT", EveryCharacterDocument());
    PrintEverywhere("1", "MANUAL.TXT");
}

// The form follows the destination lp itself would use: LPDEST, else PRINTER, else the
// scheduler's default (here the raw queue). The stand-in lp records how it was called.
TEST_F(SheetQueues, TheFormIsThatOfTheDestinationLpWouldUse) {
    struct Case {
        std::vector<std::string> Environment;
        bool Sheets;
    };
    const Case cases[] = {
        {{"LPDEST=manualpdf"}, true},
        {{"PRINTER=manualps"}, true},
        {{"LPDEST=manualtext", "PRINTER=manualpdf"}, false},
        {{"LPDEST=manualpdf", "PRINTER=manualtest"}, true},
        {{}, false},
        {{"LPDEST=no-such-queue"}, false},
    };
    Sandbox sandbox;  // its stand-in lp stays
    sandbox.Write("MANUAL.TXT", "\xc9\xcd\xbb\r\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Environment.empty() ? "the default" : c.Environment.front());
        std::size_t before = sandbox.CapturedJobs().size();
        e2e::SessionOptions options = e2e::ManualOptions();
        options.ExtraEnvironment = scheduler_;
        for (const auto& assignment : c.Environment) options.ExtraEnvironment.push_back(assignment);
        ProgramRun session(sandbox, options);
        ASSERT_TRUE(session.WaitForTextAnywhere("[ MANUAL.TXT ]")) << session.Dump();
        session.Type("p");
        ASSERT_TRUE(session.WaitForText(8, 10, "1. Print complete manual.")) << session.Dump();
        session.Type("1");
        auto jobs = sandbox.CapturedJobs();
        for (int wait = 0; wait < 500 && jobs.size() == before; ++wait) {
            session.Settle(10ms);
            jobs = sandbox.CapturedJobs();
        }
        ASSERT_EQ(jobs.size(), before + 1) << session.Dump();
        const e2e::CapturedJob& job = jobs.back();
        if (c.Sheets) {
            EXPECT_EQ(job.Bytes, "\r\n\r\n\r\n\r\n╔═╗\r\n");
            EXPECT_NE(
                std::find(job.Arguments.begin(), job.Arguments.end(), "document-format=text/plain"),
                job.Arguments.end());
        } else {
            EXPECT_EQ(job.Bytes, "\r\n\r\n\r\n\r\n\xc9\xcd\xbb\r\n");
            EXPECT_EQ(job.Arguments, (std::vector<std::string>{"-s", "-o", "raw"}));
        }
        session.Press(e2e::Key::Escape);
        ASSERT_TRUE(session.WaitExit()) << session.Dump();
    }
}

}  // namespace
}  // namespace spooler_tests
