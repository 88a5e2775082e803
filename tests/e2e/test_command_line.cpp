// The program's command line, as a shell or a script meets it: --help, --version, misuse and a
// directory to read the files from, each with and without a terminal. Where the program ends
// before the viewer starts, the terminal is left untouched: no control sequence reaches it and
// its modes stay as they were. MANUAL_PROGRAM in the environment names another build of the
// program to run these against (an installed or packaged one); the build's own by default.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/common/reference_printout.h"
#include "tests/e2e/manual_program.h"
#include "tests/e2e/screen_checks.h"

#ifndef MANUAL_EXPECTED_VERSION
#error "MANUAL_EXPECTED_VERSION must give the project's version"
#endif

namespace e2e {
namespace {

std::string Program() {
    const char* other = std::getenv("MANUAL_PROGRAM");
    return (other != nullptr && *other != '\0') ? other : MANUAL_BINARY;
}

std::vector<std::string> Command(const std::vector<std::string>& arguments) {
    std::vector<std::string> command = {Program()};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return command;
}

std::string Joined(const std::vector<std::string>& arguments) {
    std::string joined = "manual";
    for (const auto& argument : arguments) joined += " '" + argument + "'";
    return joined;
}

std::size_t Lines(const std::string& text) { return std::count(text.begin(), text.end(), '\n'); }

std::string ReadWhole(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteWhole(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// What one way out of the command line writes, on which stream, and its status. `Check` names
// what is wrong with the text ("" when all is well); the other stream stays empty.
enum class Stream { Out, Err };
struct Outcome {
    std::vector<std::string> Arguments;
    int Status;
    Stream Where;
    std::string (*Check)(const std::string&);
};

std::string IsUsage(const std::string& text) {
    if (text.rfind("Usage: manual [DIRECTORY]\n", 0) != 0) return "no usage line: " + text;
    for (const char* needed : {"MANUAL.TXT", "ORDERFRM.TXT", "--version", "F3", "Escape"}) {
        if (text.find(needed) == std::string::npos) return std::string("no ") + needed;
    }
    return "";
}

// As the GNU coding standards have it: the name and the version (after the line's last blank),
// a copyright line, the licence, and the warranty's last words.
std::string IsVersion(const std::string& text) {
    const std::string first = std::string("manual ") + MANUAL_EXPECTED_VERSION + "\n";
    if (text.rfind(first, 0) != 0) return "not \"" + first + "\" first: " + text;
    if (text.compare(first.size(), 14, "Copyright (C) ") != 0) return "no copyright line: " + text;
    if (text.find("\nLicense: MIT") == std::string::npos) return "no licence: " + text;
    const std::string last = "\nThere is NO WARRANTY, to the extent permitted by law.\n";
    if (text.size() < last.size() || text.compare(text.size() - last.size(), last.size(), last))
        return "not ended by the warranty line: " + text;
    return "";
}

// Two lines: what is wrong, naming the argument, and where to look.
std::string IsMisuse(const std::string& text) {
    if (Lines(text) != 2 || text.rfind("manual: ", 0) != 0) return "not two lines: " + text;
    const std::string tail = "\nTry 'manual --help' for more information.\n";
    if (text.size() < tail.size() || text.compare(text.size() - tail.size(), tail.size(), tail))
        return "no pointer to --help: " + text;
    return "";
}

// One line that names the directory.
std::string NamesMissingDirectory(const std::string& text) {
    if (Lines(text) != 1 || text.back() != '\n') return "not one line: " + text;
    if (text.find("'no/such/game'") == std::string::npos) return "no name: " + text;
    return "";
}

const Outcome kOutcomes[] = {
    {{"--help"}, 0, Stream::Out, IsUsage},
    {{"-h"}, 0, Stream::Out, IsUsage},
    {{"samples", "--help"}, 0, Stream::Out, IsUsage},
    {{"--version"}, 0, Stream::Out, IsVersion},
    {{"--vers"}, 0, Stream::Out, IsVersion},
    {{"--version=2"}, 2, Stream::Err, IsMisuse},
    {{"--colour"}, 2, Stream::Err, IsMisuse},
    {{"-v"}, 2, Stream::Err, IsMisuse},
    {{"one", "two"}, 2, Stream::Err, IsMisuse},
    {{"no/such/game"}, 1, Stream::Err, NamesMissingDirectory},
};

TEST(CommandLine, WithoutATerminalEachWayOutWritesWhereItShould) {
    Sandbox sandbox;
    for (const auto& c : kOutcomes) {
        SCOPED_TRACE(Joined(c.Arguments));
        auto result = RunDetached(Command(c.Arguments), ChildEnvironment(sandbox, ManualOptions()),
                                  sandbox.WorkDirectory().string(), kPatience);
        EXPECT_TRUE(result.Exit.Exited && result.Exit.Code == c.Status) << result.Exit.Describe();
        const bool onOut = c.Where == Stream::Out;
        EXPECT_EQ(c.Check(onOut ? result.Stdout : result.Stderr), "");
        EXPECT_EQ(onOut ? result.Stderr : result.Stdout, "");
    }
}

// On a terminal the same lines appear as plain text, and the terminal is not taken over.
TEST(CommandLine, OnATerminalEachWayOutLeavesTheTerminalAlone) {
    for (const auto& c : kOutcomes) {
        SCOPED_TRACE(Joined(c.Arguments));
        Sandbox sandbox;
        sandbox.Write("MANUAL.TXT", "A manual that is not shown.\r\n");
        SessionOptions options = ManualOptions();
        options.Command = Command(c.Arguments);
        ProgramRun session(sandbox, options);
        auto exit = session.WaitExit();
        ASSERT_TRUE(exit) << session.Dump();
        EXPECT_TRUE(exit->Exited && exit->Code == c.Status) << exit->Describe();
        // Both streams are the terminal; the pty turns each line end into CR LF.
        std::string text = session.RawOutput();
        EXPECT_EQ(text.find('\x1b'), std::string::npos) << "a control sequence was sent";
        text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
        EXPECT_EQ(c.Check(text), "");
        EXPECT_EQ(ModesDifference(session.InitialModes(), session.Modes()), "");
    }
}

// A directory of its own: the manual is shown from there (its name in lower case is found as
// well), the order form is printed from there, and the working directory's files are not used.
TEST(CommandLine, TheDirectoryGivesBothFiles) {
    Sandbox sandbox;
    sandbox.Write("MANUAL.TXT", "The wrong manual.\r\n");
    sandbox.Write("ORDERFRM.TXT", "The wrong order form.\r\n");
    const std::filesystem::path game = sandbox.Home() / "quillon";
    std::filesystem::create_directory(game);
    std::filesystem::copy_file(std::filesystem::path(MANUAL_SAMPLES_DIR) / "MANUAL.TXT",
                               game / "manual.txt");
    const std::string orderForm = "Order form line 1\r\nOrder form line 2\r\n";
    WriteWhole(game / "ORDERFRM.TXT", orderForm);

    SessionOptions options = ManualOptions();
    options.Command = Command({"../quillon"});
    ProgramRun session(sandbox, options);
    auto shown = [](const VtermScreen& screen) {
        return screen.RowText(1).find("[ MANUAL.TXT ]") != std::string::npos &&
               screen.RowText(5).find("Q U I L L O N    P A R L O R    S E T") != std::string::npos;
    };
    ASSERT_TRUE(session.WaitFor(shown)) << session.Dump();
    EXPECT_FALSE(session.Screen().ScreenContains("wrong")) << session.Dump();

    session.Type("p");
    ASSERT_TRUE(session.WaitForText(9, 10, "2. Print Registration / Order form."))
        << session.Dump();
    session.Type("2");
    ASSERT_TRUE(session.WaitFor(shown)) << session.Dump();
    auto jobs = sandbox.CapturedJobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].Bytes, testing_support::PrintoutOfFile(orderForm).Bytes);

    session.Press(Key::Escape);
    auto exit = session.WaitExit();
    ASSERT_TRUE(exit) << session.Dump();
    EXPECT_TRUE(exit->Exited && exit->Code == 0) << exit->Describe();
    EXPECT_EQ(TerminalNotGivenBack(session), "") << session.Dump();
    EXPECT_EQ(sandbox.Read("MANUAL.TXT"), "The wrong manual.\r\n");
    EXPECT_EQ(ReadWhole(game / "ORDERFRM.TXT"), orderForm);
}

}  // namespace
}  // namespace e2e
