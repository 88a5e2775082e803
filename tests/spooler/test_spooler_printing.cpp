// Printing through a real print spooler of the tests' own: the program runs the real lp, the
// private scheduler that the test command starts (scripts/spooler.sh) queues the job on its
// test queue, and the queue's device writes it to a file. The program reaches that scheduler
// alone, through the environment the set-up exports (its socket, its folders and the queue's
// name): never the machine's own scheduler, its default destination or its settings. The bytes
// that arrive are compared with the pages worked out from the sample files; a spooler that
// cannot be reached, or no such destination, brings up the printer-fault message.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/common/reference_printout.h"
#include "tests/e2e/manual_program.h"
#include "tests/spooler/spool_folder.h"

namespace spooler_tests {
namespace {

using namespace std::chrono_literals;
using e2e::ProgramRun;
using e2e::Sandbox;
using testing_support::VtermScreen;

// What lp needs to reach the private scheduler and read nothing of the machine's client
// settings: its socket, its configuration folder and its state folder (for local
// authentication).
constexpr const char* kSchedulerVariables[] = {"CUPS_SERVER", "CUPS_SERVERROOT", "CUPS_STATEDIR"};
constexpr const char* kQueueVariable = "MANUAL_TEST_QUEUE";
// The job is in its file a few milliseconds after lp has ended; this is only the deadline.
constexpr auto kJobPatience = 10s;

constexpr const char* kFaultLine1 = "THE PRINTER IS OUT OF PAPER OR YOU TURNED IT ";
constexpr const char* kFaultLine2 = "OFF! -- ADJUST THE PROBLEM THEN HIT A KEY    ";
constexpr const char* kMenuLine1 = "1. Print complete manual.";

// The environment with NAME=value set, in place of any earlier NAME.
void Set(std::vector<std::string>& environment, const std::string& assignment) {
    std::string name = assignment.substr(0, assignment.find('=') + 1);
    std::erase_if(environment, [&](const std::string& e) { return e.rfind(name, 0) == 0; });
    environment.push_back(assignment);
}

std::string ReadSample(const std::string& name) {
    std::ifstream in(std::filesystem::path(MANUAL_SAMPLES) / name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The viewer with the sample manual from its first line: the framed name in the top border,
// the manual's title in its fourth line (row 5) and the key help on row 25.
bool ShowsDocument(const VtermScreen& screen) {
    return screen.RowText(1).find("[ MANUAL.TXT ]") != std::string::npos &&
           screen.RowText(5).find("Q U I L L O N    P A R L O R    S E T") != std::string::npos &&
           screen.RowText(25).find("Escape to end, P to print") != std::string::npos;
}

bool ShowsPrinterFault(const VtermScreen& screen) {
    return screen.Text(5, 17, 45) == kFaultLine1 && screen.Text(6, 17, 45) == kFaultLine2;
}

// The fault message's two tones, rung as bells on a pty.
std::size_t Bells(std::string_view raw) { return std::count(raw.begin(), raw.end(), '\a'); }

// The fault message takes its key only once it has sounded: keys that come during its two
// tones are thrown away. So, after both bells, the key is pressed again until the message
// goes. `printStart` is where the terminal output stood before the print was chosen.
bool AnswerPrinterFault(ProgramRun& session, std::size_t printStart,
                        const std::function<void()>& press) {
    auto sounded = [&](const VtermScreen&) {
        return Bells(std::string_view(session.RawOutput()).substr(printStart)) >= 2;
    };
    if (!session.WaitFor(sounded)) return false;
    auto deadline = std::chrono::steady_clock::now() + e2e::kPatience;
    while (std::chrono::steady_clock::now() < deadline) {
        press();
        auto answered = [](const VtermScreen& screen) { return !ShowsPrinterFault(screen); };
        if (session.WaitFor(answered, 1s)) return true;
    }
    return false;
}

class RealSpooler : public ::testing::Test {
 protected:
    void SetUp() override {
        spool_ = SpoolFolder::FromEnvironment();
        if (!spool_) {
            GTEST_SKIP() << "no test spooler is set up (" << kSpoolVariable
                         << " is not set): scripts/spooler.sh start sets one up";
        }
        ASSERT_TRUE(std::filesystem::is_directory(spool_->Path()))
            << kSpoolVariable << " names " << spool_->Path() << ", which is no folder";
        for (const char* name : kSchedulerVariables) {
            const char* value = std::getenv(name);
            ASSERT_TRUE(value != nullptr && *value != '\0')
                << name << " is not set: the test spooler's set-up exports it with "
                << kSpoolVariable;
            scheduler_.push_back(std::string(name) + "=" + value);
        }
        socket_ = std::getenv("CUPS_SERVER");
        ASSERT_TRUE(std::filesystem::is_socket(socket_)) << socket_ << " is no scheduler's socket";
        const char* queue = std::getenv(kQueueVariable);
        ASSERT_TRUE(queue != nullptr && *queue != '\0') << kQueueVariable << " is not set";
        queue_ = queue;
        // The program must find the real lp on PATH, not the sandbox's stand-in.
        std::filesystem::remove(sandbox_.BinDirectory() / "lp");
        for (const char* name : {"MANUAL.TXT", "ORDERFRM.TXT"}) {
            samples_[name] = ReadSample(name);
            ASSERT_FALSE(samples_[name].empty()) << "sample " << name << " is missing";
            sandbox_.Write(name, samples_[name]);
        }
        spool_->MarkPresent();
    }

    // The program on the private scheduler, told the test queue through LPDEST unless
    // `nameQueue` is false; `changes` (NAME=value) replace what they name.
    std::unique_ptr<ProgramRun> Start(const std::vector<std::string>& changes = {},
                                      bool nameQueue = true) {
        e2e::SessionOptions options = e2e::ManualOptions();
        options.ExtraEnvironment = scheduler_;
        if (nameQueue) Set(options.ExtraEnvironment, "LPDEST=" + queue_);
        for (const auto& change : changes) Set(options.ExtraEnvironment, change);
        auto session = std::make_unique<ProgramRun>(sandbox_, options);
        EXPECT_TRUE(session->WaitFor(ShowsDocument)) << session->Dump();
        return session;
    }

    // From the document: P, then the menu's choice.
    static void ChoosePrint(ProgramRun& session, const std::string& choice) {
        session.Type("p");
        ASSERT_TRUE(session.WaitForText(8, 10, kMenuLine1)) << session.Dump();
        session.Type(choice);
    }

    static void Leave(ProgramRun& session) {
        session.Press(e2e::Key::Escape);
        auto exit = session.WaitExit();
        ASSERT_TRUE(exit) << session.Dump();
        EXPECT_TRUE(exit->Exited && exit->Code == 0) << exit->Describe();
    }

    // The one job that must arrive, compared byte for byte with the file's pages.
    void ExpectOneJobOf(const std::string& name) {
        auto jobs = spool_->WaitForNewJobs(1, kJobPatience);
        ASSERT_EQ(jobs.size(), 1u) << "jobs that reached the test queue";
        EXPECT_EQ(testing_support::PrintoutDifference(
                      testing_support::PrintoutOfFile(samples_[name]).Bytes, jobs[0]),
                  "");
    }

    Sandbox sandbox_;
    std::optional<SpoolFolder> spool_;
    std::vector<std::string> scheduler_;  // kSchedulerVariables as NAME=value
    std::filesystem::path socket_;        // the private scheduler's
    std::string queue_;
    std::map<std::string, std::string> samples_;  // by file name
};

TEST_F(RealSpooler, BothSamplesArriveAsTheirNumberedPages) {
    struct Case {
        const char* choice;
        const char* file;
    };
    const Case cases[] = {{"1", "MANUAL.TXT"}, {"2", "ORDERFRM.TXT"}};
    auto session = Start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        spool_->MarkPresent();
        ChoosePrint(*session, c.choice);
        // The viewer comes back once lp has taken the whole job.
        ASSERT_TRUE(session->WaitFor(ShowsDocument)) << session->Dump();
        ExpectOneJobOf(c.file);
        // lp's request id and messages never reach the screen.
        EXPECT_FALSE(session->Screen().ScreenContains("request id")) << session->Dump();
        EXPECT_FALSE(session->Screen().ScreenContains("lp:")) << session->Dump();
    }
    Leave(*session);
}

// Each row is a spooler that lp cannot print through: the scheduler is not there (lp finds
// no socket to talk to, as when cupsd is stopped), or the destination it is told to use does
// not exist on the private scheduler. None of them reaches the test queue.
TEST_F(RealSpooler, UnreachableSpoolerShowsThePrinterFaultAndEscapeGoesBack) {
    struct Case {
        std::string Change;
        bool NameQueue;
    };
    const Case cases[] = {
        {"CUPS_SERVER=" + (sandbox_.Home() / "no-cupsd.sock").string(), true},
        {"LPDEST=manual-no-such-queue", true},
        {"PRINTER=manual-no-such-queue", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Change);
        auto session = Start({c.Change}, c.NameQueue);
        std::size_t printStart = session->RawOutput().size();
        ChoosePrint(*session, "1");
        ASSERT_TRUE(session->WaitFor(ShowsPrinterFault)) << session->Dump();
        EXPECT_FALSE(session->Screen().ScreenContains("lp:")) << session->Dump();
        ASSERT_TRUE(AnswerPrinterFault(*session, printStart, [&] {
            session->Press(e2e::Key::Escape);
        })) << session->Dump();
        ASSERT_TRUE(session->WaitFor(ShowsDocument)) << session->Dump();
        Leave(*session);
        EXPECT_TRUE(spool_->NewJobs().empty()) << "a job reached the test queue";
    }
}

// The scheduler comes within reach while the fault message is up (the user has put the
// printer right): a key starts the job again, and the queue receives it whole, once, from its
// top margin on - nothing of the failed attempt.
TEST_F(RealSpooler, JobStartsAgainWholeOnceTheSchedulerIsBack) {
    const std::filesystem::path socket = sandbox_.Home() / "cupsd.sock";
    auto session = Start({"CUPS_SERVER=" + socket.string()});
    std::size_t printStart = session->RawOutput().size();
    ChoosePrint(*session, "1");
    ASSERT_TRUE(session->WaitFor(ShowsPrinterFault)) << session->Dump();
    std::filesystem::create_symlink(socket_, socket);
    // Keys other than Q that come while the job prints are read and thrown away.
    ASSERT_TRUE(AnswerPrinterFault(*session, printStart, [&] { session->Type("x"); }))
        << session->Dump();
    ASSERT_TRUE(session->WaitFor(ShowsDocument)) << session->Dump();
    ExpectOneJobOf("MANUAL.TXT");
    Leave(*session);
}

}  // namespace
}  // namespace spooler_tests
