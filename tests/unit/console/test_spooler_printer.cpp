// Print jobs through a stand-in `lp`: a shell script put first on PATH that records what it
// was given, or fails the way the real spooler does; and the console's turns while a print
// waits for a spooler that does not read.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "console/devices/spooler_printer.h"
#include "console/numbered_error.h"
#include "tests/common/temp_folder.h"

namespace {

using console::NumberedError;
using console::SpoolerPrinter;
using namespace std::chrono_literals;

std::string Slurp(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

int ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const NumberedError& e) {
        return e.Number();
    }
    return 0;
}

// A folder of stand-in commands, first on PATH while the test runs.
class FakeLp : public ::testing::Test {
 protected:
    void SetUp() override {
        const char* path = std::getenv("PATH");
        savedPath_ = path ? path : "";
        ::setenv("PATH", (Dir().string() + ":" + savedPath_).c_str(), 1);
        // The destination is asked of a scheduler nobody runs: the job keeps the PC form, and
        // the machine's own scheduler is never asked.
        const char* server = std::getenv("CUPS_SERVER");
        savedServer_ = server ? std::optional<std::string>(server) : std::nullopt;
        ::setenv("CUPS_SERVER", (Dir() / "no-scheduler").c_str(), 1);
    }
    void TearDown() override {
        ::setenv("PATH", savedPath_.c_str(), 1);
        if (savedServer_) {
            ::setenv("CUPS_SERVER", savedServer_->c_str(), 1);
        } else {
            ::unsetenv("CUPS_SERVER");
        }
    }

    const std::filesystem::path& Dir() const { return folder_.Path(); }
    // Installs `lp` with the body given; $OUT is the test's folder.
    void InstallLp(const std::string& body) const {
        auto script = folder_.Write("lp", "#!/bin/sh\nOUT='" + Dir().string() + "'\n" + body);
        ::chmod(script.c_str(), 0755);
    }
    bool JobQueued() const { return std::filesystem::exists(Dir() / "job"); }
    std::string Job() const { return Slurp(Dir() / "job"); }

    // Records its arguments and its input, then says what the real lp says on success.
    static constexpr const char* kRecordingLp =
        "echo run >> \"$OUT/runs\"\n"
        "printf '%s\\n' \"$@\" > \"$OUT/args\"\n"
        "cat > \"$OUT/job.part\" && mv \"$OUT/job.part\" \"$OUT/job\"\n"
        "echo 'request id is fake-1 (1 file(s))'\n"
        "echo 'lp: a message on standard error' >&2\n";

 private:
    testing_support::TempFolder folder_;
    std::string savedPath_;
    std::optional<std::string> savedServer_;
};

// Sends what the process writes to its standard output and error to a file meanwhile.
class CapturedOutput {
 public:
    explicit CapturedOutput(const std::filesystem::path& file) : file_(file) {
        std::fflush(nullptr);
        savedOut_ = ::dup(STDOUT_FILENO);
        savedErr_ = ::dup(STDERR_FILENO);
        int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(fd, STDOUT_FILENO);
        ::dup2(fd, STDERR_FILENO);
        ::close(fd);
    }
    ~CapturedOutput() { Restore(); }
    std::string Restore() {
        if (savedOut_ >= 0) {
            std::fflush(nullptr);
            ::dup2(savedOut_, STDOUT_FILENO);
            ::dup2(savedErr_, STDERR_FILENO);
            ::close(savedOut_);
            ::close(savedErr_);
            savedOut_ = savedErr_ = -1;
        }
        return Slurp(file_);
    }

 private:
    std::filesystem::path file_;
    int savedOut_ = -1, savedErr_ = -1;
};

// Waits until the stand-in lp has begun as often as counted (it records each start).
bool StartedTimes(const std::filesystem::path& runs, int times) {
    std::string expected;
    for (int i = 0; i < times; ++i) expected += "run\n";
    for (int attempt = 0; attempt < 500; ++attempt) {
        if (Slurp(runs) == expected) return true;
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

bool NoChildrenLeft() {
    int status = 0;
    return ::waitpid(-1, &status, WNOHANG) < 0 && errno == ECHILD;
}

TEST_F(FakeLp, TheJobArrivesByteForByteAsARawJob) {
    InstallLp(kRecordingLp);
    std::string page = "first line\r\n\r\n";
    for (int byte = 128; byte < 256; ++byte) page += static_cast<char>(byte);
    page += "\r\n\f";
    std::string job;
    while (job.size() < 300000) job += page;  // far more than the pipe holds at once
    std::string said;
    {
        CapturedOutput output(Dir() / "said");
        SpoolerPrinter printer;
        for (std::size_t at = 0; at < job.size(); at += 5000) {
            printer.Write(std::string_view(job).substr(at, 5000));
        }
        printer.EndJob();
        EXPECT_FALSE(printer.JobRunning());
        said = output.Restore();
    }
    ASSERT_TRUE(JobQueued());
    EXPECT_TRUE(Job() == job) << "the queued job differs from the bytes written";
    EXPECT_EQ(Slurp(Dir() / "args"), "-s\n-o\nraw\n");
    EXPECT_EQ(said, "") << "nothing that lp prints reaches our output";
    EXPECT_TRUE(NoChildrenLeft());
}

TEST_F(FakeLp, ASpoolerThatFailsIsAPrinterFaultAndQueuesNothing) {
    struct Case {
        const char* name;
        std::string lp;
        std::size_t jobSize;
    };
    const Case cases[] = {
        {"refuses at once, small job", "echo 'lp: no default destination' >&2\nexit 1\n", 100},
        {"refuses at once, job larger than the pipe", "exit 1\n", 200000},
        {"reads everything, then fails", "cat > /dev/null\nexit 2\n", 100},
        {"dies of a signal", "kill -9 $$\n", 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InstallLp(c.lp);
        SpoolerPrinter printer;
        int error = ErrorOf([&] {
            printer.Write(std::string(c.jobSize, 'x'));
            printer.EndJob();
        });
        EXPECT_EQ(error, 25);
        printer.DiscardJob();
        EXPECT_FALSE(printer.JobRunning());
        EXPECT_TRUE(NoChildrenLeft());
    }
    struct sigaction now {};
    ::sigaction(SIGPIPE, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_DFL) << "SIGPIPE is left as the program had it";
    sigset_t pending;
    sigpending(&pending);
    EXPECT_EQ(sigismember(&pending, SIGPIPE), 0);
}

TEST_F(FakeLp, AFailedSpoolerIsNoticedAtALaterWriteAndTheJobIsNotRestarted) {
    InstallLp("echo run >> \"$OUT/runs\"\nexit 1\n");
    SpoolerPrinter printer;
    int error = 0;
    for (int attempt = 0; attempt < 500 && error == 0; ++attempt) {
        error = ErrorOf([&] { printer.Write("line\r\n"); });
        if (error == 0) std::this_thread::sleep_for(10ms);
    }
    EXPECT_EQ(error, 25) << "a write after lp has exited reports it";
    EXPECT_EQ(ErrorOf([&] { printer.Write("more\r\n"); }), 25)
        << "the rest of a failed job is not sent to a new spooler";
    EXPECT_EQ(Slurp(Dir() / "runs"), "run\n");
    printer.DiscardJob();
    InstallLp(kRecordingLp);
    printer.Write("next job\r\n");
    printer.EndJob();
    EXPECT_EQ(Job(), "next job\r\n");
}

TEST_F(FakeLp, AMissingLpIsAFaultAtTheFirstWrite) {
    ::setenv("PATH", Dir().c_str(), 1);  // an empty folder: no lp anywhere
    SpoolerPrinter printer;
    EXPECT_EQ(ErrorOf([&] { printer.Write("x"); }), 25);
    EXPECT_EQ(ErrorOf([&] { printer.EndJob(); }), 25);
    EXPECT_FALSE(printer.JobRunning());
}

TEST_F(FakeLp, ADiscardedJobIsNeverQueued) {
    InstallLp(kRecordingLp);
    {
        SpoolerPrinter printer;
        printer.Write("half a job\r\n");
        ASSERT_TRUE(printer.JobRunning());
        ASSERT_TRUE(StartedTimes(Dir() / "runs", 1));
        printer.DiscardJob();
        EXPECT_FALSE(printer.JobRunning());
        printer.EndJob();  // nothing left to end
    }
    {
        SpoolerPrinter printer;
        printer.Write("left open when the program ends\r\n");
        ASSERT_TRUE(StartedTimes(Dir() / "runs", 2));
    }
    EXPECT_TRUE(NoChildrenLeft());
    std::this_thread::sleep_for(50ms);  // time for a wrongly ended lp to move its job in place
    EXPECT_FALSE(JobQueued());
}

TEST_F(FakeLp, ASpoolerThatStopsReadingIsAFaultNotAHang) {
    InstallLp("exec sleep 60\n");
    SpoolerPrinter printer({"lp"}, 300ms);
    EXPECT_EQ(ErrorOf([&] { printer.Write(std::string(1 << 20, 'x')); }), 25);
    printer.DiscardJob();
    EXPECT_TRUE(NoChildrenLeft());
}

TEST_F(FakeLp, AJobWithoutOutputStartsNoSpooler) {
    InstallLp(kRecordingLp);
    SpoolerPrinter printer;
    printer.Write("");
    printer.EndJob();
    EXPECT_FALSE(std::filesystem::exists(Dir() / "runs"));
}

// A print that waits for a spooler that does not read: the wait gives the console its turns
// (to act on a signal that came meanwhile) instead of sleeping through the stall limit.

// What the hook throws to leave the wait; the wait would otherwise end in error 25.
struct HookRan {};

// More than a pipe holds, so that a spooler that does not read makes the write wait.
const std::string kLargeJob(256 * 1024, 'x');

std::string Outcome(const std::function<void()>& action) {
    try {
        action();
    } catch (const HookRan&) {
        return "hook";
    } catch (const console::NumberedError& error) {
        return "error " + std::to_string(error.Number());
    }
    return "done";
}

SpoolerPrinter Spooler(const std::string& script) {
    return SpoolerPrinter({"/bin/sh", "-c", script}, 3s);
}

TEST(SpoolerWaits, HookRunsWhileAWriteWaitsAndMayEndTheWait) {
    struct Case {
        const char* Script;
        bool EndJob;  // the wait is the one for lp to finish, after the whole job was written
    };
    const Case cases[] = {
        {"exec sleep 30", false},
        {"cat > /dev/null; exec sleep 30", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Script);
        SpoolerPrinter printer = Spooler(c.Script);
        int turns = 0;
        printer.SetWaitHook([&turns] {
            if (++turns == 2) throw HookRan{};
        });
        EXPECT_EQ(Outcome([&] {
                      printer.Write(c.EndJob ? std::string("short job\r\n") : kLargeJob);
                      if (c.EndJob) printer.EndJob();
                  }),
                  "hook");
        EXPECT_EQ(turns, 2);
        printer.DiscardJob();
        EXPECT_FALSE(printer.JobRunning());
    }
}

// A hook that returns lets the wait go on: a spooler that starts reading late still gets the
// whole job, byte for byte.
TEST(SpoolerWaits, HookThatReturnsLeavesTheJobWhole) {
    testing_support::TempFolder folder;
    std::filesystem::path out = folder.Path() / "job";
    SpoolerPrinter printer = Spooler("sleep 0.3; cat > '" + out.string() + "'");
    int turns = 0;
    printer.SetWaitHook([&turns] { ++turns; });
    EXPECT_EQ(Outcome([&] {
                  printer.Write(kLargeJob);
                  printer.EndJob();
              }),
              "done");
    EXPECT_GT(turns, 0);
    EXPECT_EQ(Slurp(out), kLargeJob);
}

}  // namespace
