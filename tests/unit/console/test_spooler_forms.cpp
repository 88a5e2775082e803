// The two forms of a print job and what the spooler says: the sheet form's text against an
// independent code page 437 table, the form each kind of destination gets, lp's last words
// kept and quoted, and a stop while lp is waited for.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "console/devices/destination_model.h"
#include "console/devices/lp_messages.h"
#include "console/devices/sheet_text.h"
#include "console/devices/spooler_printer.h"
#include "console/numbered_error.h"
#include "tests/common/temp_folder.h"
#include "tests/e2e/cp437_reference.h"

namespace {

using console::JobForm;
using console::SpoolerPrinter;
using namespace std::chrono_literals;

// UTF-8 decoded by hand, for the comparison with the table.
std::u32string DecodeUtf8(const std::string& text) {
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        auto lead = static_cast<unsigned char>(text[i]);
        int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t code = length == 1 ? lead : lead & (0xFF >> (length + 1));
        for (int k = 1; k < length; ++k) {
            code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        }
        out += code;
        i += static_cast<std::size_t>(length);
    }
    return out;
}

TEST(SheetText, EveryByteIsItsCodePageGlyphButLineEndsTabsAndFormFeeds) {
    std::string all;
    for (int byte = 0; byte < 256; ++byte) all += static_cast<char>(byte);
    std::u32string got = DecodeUtf8(console::SheetText(all));
    ASSERT_EQ(got.size(), 256u);
    for (int byte = 0; byte < 256; ++byte) {
        SCOPED_TRACE(byte);
        char32_t expected = e2e::kCp437[static_cast<std::size_t>(byte)];
        if (byte == '\t' || byte == '\n' || byte == '\f' || byte == '\r') expected = byte;
        if (byte == 0) expected = U' ';  // nothing drawn on the PC
        EXPECT_EQ(static_cast<std::uint32_t>(got[static_cast<std::size_t>(byte)]),
                  static_cast<std::uint32_t>(expected));
    }
}

TEST(SheetText, EachKindOfDestinationGetsItsForm) {
    struct Case {
        const char* Model;  // nullptr: nothing could be read
        JobForm Form;
    };
    const Case cases[] = {
        {"Local Raw Printer", JobForm::Pc},
        {"Generic Text-Only Printer", JobForm::Pc},
        {nullptr, JobForm::Pc},
        {"", JobForm::Pc},
        {"Generic PostScript Printer", JobForm::Sheets},
        {"Generic PDF Printer", JobForm::Sheets},
        {"Printer - IPP Everywhere", JobForm::Sheets},
        {"Local Raw Printer (copy)", JobForm::Sheets},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Model ? c.Model : "(none)");
        std::string model = c.Model ? c.Model : "";
        EXPECT_EQ(console::FormForModel(c.Model ? &model : nullptr), c.Form);
    }
}

TEST(LpMessages, TheLastTwoLinesQuoted) {
    struct Case {
        std::string Said;
        std::string Reason;
    };
    const Case cases[] = {
        {"lp: Error - No default destination.\n", "lp: Error - No default destination."},
        {"one\ntwo\nthree\n\n\n", "two three"},
        {"only, unended", "only, unended"},
        {"\r\n\r\n", ""},
        {"", ""},
        {"lp: \x1b[2J\a\x7f tab\there\r\n", "lp: \\x1b[2J\\x07\\x7f tab\\x09here"},
        // UTF-8 stays; a broken sequence and an encoded C1 control are quoted.
        {"lp: Fehler – Ziel\xff \xc2\x9b"
         "1m\n",
         "lp: Fehler – Ziel\\xff \\xc2\\x9b1m"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Said);
        EXPECT_EQ(console::QuotedText(console::LpMessages::Tail(c.Said, 2)), c.Reason);
    }
}

std::string Slurp(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

SpoolerPrinter::Planner Plan(JobForm form, const std::string& script) {
    return [form, script](const std::function<void()>&) {
        return SpoolerPrinter::JobPlan{form, {"/bin/sh", "-c", script}};
    };
}

TEST(SpoolerForms, TheSheetFormSendsUtf8AndEndsEachSheetAtItsPageFoot) {
    testing_support::TempFolder folder;
    std::filesystem::path job = folder.Path() / "job";
    for (JobForm form : {JobForm::Pc, JobForm::Sheets}) {
        SpoolerPrinter printer(Plan(form, "cat > '" + job.string() + "'"), 3s);
        printer.Write("\xc9\xcd\xbb \x82t\xe9\r\n");
        printer.Write("  (01)");
        printer.WritePageFoot();
        printer.Write("\r\n\tnext\r\n");
        printer.EndJob();
        EXPECT_EQ(printer.Form(), form);
        if (form == JobForm::Pc) {
            EXPECT_EQ(Slurp(job), "\xc9\xcd\xbb \x82t\xe9\r\n  (01)\r\n\r\n\r\n\r\n\tnext\r\n");
        } else {
            EXPECT_EQ(Slurp(job), "╔═╗ étΘ\r\n  (01)\r\f\r\n\tnext\r\n");
        }
    }
}

TEST(SpoolerForms, AFailedJobKeepsWhatLpSaidOrHowItEnded) {
    struct Case {
        const char* Script;
        std::string Reason;
    };
    const Case cases[] = {
        {"cat >/dev/null; echo 'lp: first' >&2; echo 'lp: Error - refused' >&2; exit 1",
         "lp: first lp: Error - refused"},
        {"cat >/dev/null; exit 3", "/bin/sh ended with status 3"},
        {"cat >/dev/null; kill -KILL $$", "/bin/sh was ended by signal 9 (Killed)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Script);
        SpoolerPrinter printer(Plan(JobForm::Pc, c.Script), 3s);
        printer.Write("a line\r\n");
        EXPECT_THROW(printer.EndJob(), console::NumberedError);
        EXPECT_EQ(printer.FaultReason(), c.Reason);
        EXPECT_FALSE(printer.JobRunning());
    }
    SpoolerPrinter missing({"no-such-spooler-command"}, 3s);
    EXPECT_THROW(missing.Write("x"), console::NumberedError);
    EXPECT_EQ(missing.FaultReason(),
              "cannot run no-such-spooler-command: No such file or directory");
}

// An lp that refuses the job before it reads any of it ends while the job is still being
// written, when the job is larger than the pipe: what it said is the reason all the same, not
// the broken pipe its end leaves to the writer.
TEST(SpoolerForms, LpsWordsAreTheReasonAlsoWhenItEndsDuringTheWrites) {
    const std::string line(80, '\xcd');
    for (JobForm form : {JobForm::Pc, JobForm::Sheets}) {
        for (int run = 0; run < 20; ++run) {
            SCOPED_TRACE(run);
            SpoolerPrinter printer(
                Plan(form,
                     "echo 'lp: Error - Destination \"q\" is not accepting jobs.' >&2; exit 1"),
                3s);
            EXPECT_THROW(
                {
                    for (int k = 0; k < 4000; ++k) printer.Write(line + "\r\n");
                    printer.EndJob();
                },
                console::NumberedError);
            EXPECT_EQ(printer.FaultReason(),
                      "lp: Error - Destination \"q\" is not accepting jobs.");
            printer.DiscardJob();
            EXPECT_FALSE(printer.JobRunning());
        }
    }
}

// A stop while lp is waited for ends the job at once, even with an lp that ignores SIGTERM,
// and is no fault: the next job starts afresh.
TEST(SpoolerForms, AStopWhileLpIsWaitedForEndsItWithinTheGraces) {
    const char* scripts[] = {
        "trap '' TERM; exec sleep 30",                  // never reads
        "trap '' TERM; cat >/dev/null; exec sleep 30",  // never ends
    };
    for (const char* script : scripts) {
        SCOPED_TRACE(script);
        SpoolerPrinter printer(Plan(JobForm::Pc, script), 5s);
        printer.SetWaitHook([] { throw console::PrintStopped{}; });
        auto started = std::chrono::steady_clock::now();
        EXPECT_THROW(
            {
                printer.Write(std::string(256 * 1024, 'x'));
                printer.EndJob();
            },
            console::PrintStopped);
        EXPECT_LT(std::chrono::steady_clock::now() - started, 1s);
        EXPECT_FALSE(printer.JobRunning());
        printer.SetWaitHook(nullptr);
        EXPECT_EQ(printer.FaultReason(), "");
    }
}

// A scheduler that takes the connection and never answers: the socket listens, nobody
// accepts.
class SilentScheduler {
 public:
    explicit SilentScheduler(const std::filesystem::path& path) {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
        bound_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                 ::listen(fd_, 8) == 0;
        const char* server = std::getenv("CUPS_SERVER");
        saved_ = server ? server : "";
        hadServer_ = server != nullptr;
        ::setenv("CUPS_SERVER", path.c_str(), 1);
    }
    ~SilentScheduler() {
        ::close(fd_);
        if (hadServer_) {
            ::setenv("CUPS_SERVER", saved_.c_str(), 1);
        } else {
            ::unsetenv("CUPS_SERVER");
        }
    }
    bool Listening() const { return bound_; }

 private:
    int fd_ = -1;
    bool bound_ = false;
    std::string saved_;
    bool hadServer_ = false;
};

bool NoChildLeft() {
    int status = 0;
    return ::waitpid(-1, &status, WNOHANG) < 0 && errno == ECHILD;
}

// The question to a scheduler that does not answer is given up at its limit, or at once when
// the wait hook stops the print, and leaves no child behind either way.
TEST(DestinationModel, ASchedulerThatDoesNotAnswerHoldsNobody) {
    testing_support::TempFolder folder;
    SilentScheduler scheduler(folder.Path() / "cups.sock");
    ASSERT_TRUE(scheduler.Listening());
    auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(console::ReadDestinationModel(nullptr, 300ms, 50ms), std::nullopt);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);
    EXPECT_TRUE(NoChildLeft());
    int turns = 0;
    started = std::chrono::steady_clock::now();
    EXPECT_THROW(console::ReadDestinationModel(
                     [&turns] {
                         if (++turns == 3) throw console::PrintStopped{};
                     },
                     5s, 50ms),
                 console::PrintStopped);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 1s);
    EXPECT_TRUE(NoChildLeft());
}

// A program that ends while it waits for the answer (an ending signal ends it where it is, no
// destructor run) leaves no question behind: the asking child ends with it. The test takes in
// the orphans of the program it starts, to see whether one is left.
TEST(DestinationModel, TheQuestionEndsWithTheProgramThatAsked) {
    testing_support::TempFolder folder;
    SilentScheduler scheduler(folder.Path() / "cups.sock");
    ASSERT_TRUE(scheduler.Listening());
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    pid_t program = ::fork();
    ASSERT_GE(program, 0);
    if (program == 0) {
        ::setpgid(0, 0);  // the asking child joins this group, for the cleaning up below
        console::ReadDestinationModel([] { ::_exit(0); }, 5s, 50ms);
        ::_exit(1);
    }
    ::setpgid(program, program);
    int status = 0;
    ASSERT_EQ(::waitpid(program, &status, 0), program);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    auto deadline = std::chrono::steady_clock::now() + 3s;
    bool orphanLeft = true;
    while (std::chrono::steady_clock::now() < deadline) {
        pid_t ended = ::waitpid(-1, &status, WNOHANG);
        if (ended < 0 && errno == ECHILD) {
            orphanLeft = false;
            break;
        }
        if (ended == 0) ::usleep(10'000);
    }
    EXPECT_FALSE(orphanLeft);
    if (orphanLeft) {
        ::kill(-program, SIGKILL);
        while (::waitpid(-1, &status, 0) > 0) {
        }
    }
    ::prctl(PR_SET_CHILD_SUBREAPER, 0);
}

}  // namespace
