// A print that waits for a spooler that does not read: the wait gives the console its turns
// (to act on a signal that came meanwhile) instead of sleeping through the stall limit.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "common/temp_folder.h"
#include "console/devices/spooler_printer.h"
#include "console/numbered_error.h"

namespace {

using console::SpoolerPrinter;
using namespace std::chrono_literals;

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
    std::ifstream in(out, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    EXPECT_EQ(bytes.str(), kLargeJob);
}

}  // namespace
