// The command line: which arguments ask for what, and what each way out writes, enters and
// returns before the terminal would be taken over.
#include <getopt.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/quoted_name.h"
#include "shell/command_line.h"
#include "tests/common/temp_folder.h"

namespace {

using shell::CommandAction;

const std::string kTry = "Try 'manual --help' for more information.\n";

// The argument views point at string literals, so the rows stay valid for as long as a test uses
// them.
struct ParseCase {
    std::vector<std::string_view> Arguments;
    CommandAction Action;
    // An unset value means no operand was given; an empty string means an operand was given and
    // was empty. Both ask for Run, so the two must not be merged.
    std::optional<std::string> Directory;  // for Run
    std::string Problem;                   // for Misuse
};

// Each argument is quoted so that an empty one can be seen in a failure trace: no arguments give
// "[ ]", one empty argument gives "[ '' ]".
std::string Joined(const std::vector<std::string_view>& arguments) {
    std::string joined = "[";
    for (auto argument : arguments) joined += " '" + std::string(argument) + "'";
    return joined + " ]";
}

TEST(CommandLine, ArgumentsAskForWhatTheySay) {
    // Only the Run rows with an operand expect a Directory. An operand met before an option is not
    // kept: "dir" followed by "--help" leaves it unset. Surplus operands are refused only if no
    // option decides first, so "a", "b", "--version" is still Version.
    const ParseCase cases[] = {
        {{}, CommandAction::Run, std::nullopt, ""},
        {{"games/quillon"}, CommandAction::Run, "games/quillon", ""},
        {{""}, CommandAction::Run, "", ""},
        // "-" alone is a name, and so is everything after "--".
        {{"-"}, CommandAction::Run, "-", ""},
        {{"--", "-dir"}, CommandAction::Run, "-dir", ""},
        {{"--", "--help"}, CommandAction::Run, "--help", ""},
        {{"--help"}, CommandAction::Help, std::nullopt, ""},
        {{"-h"}, CommandAction::Help, std::nullopt, ""},
        {{"--version"}, CommandAction::Version, std::nullopt, ""},
        // Options count wherever they stand; the first one decides.
        {{"dir", "--help"}, CommandAction::Help, std::nullopt, ""},
        {{"a", "b", "--version"}, CommandAction::Version, std::nullopt, ""},
        {{"--version", "--help"}, CommandAction::Version, std::nullopt, ""},
        {{"--help", "--bogus"}, CommandAction::Help, std::nullopt, ""},
        {{"--bogus", "--help"},
         CommandAction::Misuse,
         std::nullopt,
         "unrecognized option '--bogus'"},
        // Long options may be abbreviated as far as they stay unambiguous.
        {{"--vers"}, CommandAction::Version, std::nullopt, ""},
        {{"--v"}, CommandAction::Version, std::nullopt, ""},
        {{"--he"}, CommandAction::Help, std::nullopt, ""},
        {{"-x"}, CommandAction::Misuse, std::nullopt, "invalid option -- 'x'"},
        {{"-xh"}, CommandAction::Misuse, std::nullopt, "invalid option -- 'x'"},
        {{"-hv"}, CommandAction::Help, std::nullopt, ""},
        {{"--help=yes"},
         CommandAction::Misuse,
         std::nullopt,
         "option '--help' doesn't allow an argument"},
        {{"--vers=2"},
         CommandAction::Misuse,
         std::nullopt,
         "option '--version' doesn't allow an argument"},
        {{"--versions"}, CommandAction::Misuse, std::nullopt, "unrecognized option '--versions'"},
        {{"---"}, CommandAction::Misuse, std::nullopt, "unrecognized option '---'"},
        {{"a", "b"}, CommandAction::Misuse, std::nullopt, "extra operand 'b'"},
        {{"a", "--", "b", "c"}, CommandAction::Misuse, std::nullopt, "extra operand 'b'"},
        {{"a", "-x", "b"}, CommandAction::Misuse, std::nullopt, "invalid option -- 'x'"},
        {{"a", "--bogus=1"},
         CommandAction::Misuse,
         std::nullopt,
         "unrecognized option '--bogus=1'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Joined(c.Arguments));
        shell::CommandLine line = shell::ParseCommandLine(c.Arguments);
        EXPECT_EQ(line.Action, c.Action);
        EXPECT_EQ(line.Directory, c.Directory);
        EXPECT_EQ(line.Problem, c.Problem);
    }
}

// glibc's getopt_long, left to write its own messages, is the reference for their wording: for
// each refused word of plain text the program says what getopt says.
std::string GetoptsOwnMessage(const std::vector<std::string_view>& arguments) {
    // 'h' serves both -h and --help. 256 lies above every character value, so --version can't be
    // confused with a short option.
    static const option kTable[] = {{"help", no_argument, nullptr, 'h'},
                                    {"version", no_argument, nullptr, 256},
                                    {nullptr, 0, nullptr, 0}};
    // getopt starts its messages with argv[0], so this word yields the "manual: " that the caller
    // puts before its own text.
    std::vector<std::string> words{"manual"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // The pointers are taken only once the word list is complete, since a growing vector would
    // move its strings. getopt_long may reorder the pointers, but the words stay owned here.
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> capture(std::tmpfile(), &std::fclose);
    // Anything still buffered belongs to the real standard error and must leave before descriptor
    // 2 points elsewhere.
    std::fflush(stderr);
    const int saved = dup(2);
    dup2(fileno(capture.get()), 2);
    // Zero makes glibc start its scan afresh. The scan state is global and can stop inside a word:
    // "-xh" ends at x with h still unread, and the next case would otherwise go on from there.
    optind = 0;
    opterr = 1;
    // Passes over accepted help options and ends at the first other result: a refusal ('?'),
    // --version (256) or the end (-1). So at most one message is captured, even for a word such as
    // "-xh".
    while (getopt_long(static_cast<int>(words.size()), argv.data(), "h", kTable, nullptr) == 'h') {
    }
    // Must come before descriptor 2 is put back, or text still buffered would go to the real
    // standard error instead of the capture.
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    // The duplicated descriptor shares its file position with the capture, which now stands behind
    // the message.
    std::rewind(capture.get());
    std::string text;
    for (int c; (c = std::fgetc(capture.get())) != EOF;) text += static_cast<char>(c);
    return text;
}

TEST(CommandLine, RefusedOptionsAreNamedInGetoptsWords) {
    const std::vector<std::vector<std::string_view>> cases = {
        {"--bogus"}, {"-x"},           {"--help=yes"}, {"--vers=2"}, {"--versions"},
        {"---"},     {"a", "-x", "b"}, {"--bogus=1"},  {"-xh"},      {"dir", "--he=1"},
    };
    for (const auto& arguments : cases) {
        SCOPED_TRACE(Joined(arguments));
        shell::CommandLine line = shell::ParseCommandLine(arguments);
        // Stops here on any other action, because the wording is only worth comparing for a
        // refusal.
        ASSERT_EQ(line.Action, CommandAction::Misuse);
        // The whole captured text is compared, so a second message or a missing line end would
        // fail too. For "--vers=2" both must name the option in full, as '--version'.
        EXPECT_EQ("manual: " + line.Problem + "\n", GetoptsOwnMessage(arguments));
    }
}

// A stream in memory that the command line writes to, read back afterwards.
class CapturedStream {
 public:
    CapturedStream() : file_(std::tmpfile(), &std::fclose) {}
    std::FILE* Get() const { return file_.get(); }
    // Reads from the start to the end each time, so a later call returns the earlier text again
    // together with whatever was written since.
    std::string Text() const {
        std::fflush(file_.get());
        std::rewind(file_.get());
        std::string text;
        for (int c; (c = std::fgetc(file_.get())) != EOF;) text += static_cast<char>(c);
        return text;
    }

 private:
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file_;
};

// Puts the working directory back after a test that enters another.
class WorkingDirectoryKept {
 public:
    WorkingDirectoryKept() : saved_(std::filesystem::current_path()) {}
    // Being a destructor, this also runs when a failed ASSERT leaves the test early.
    ~WorkingDirectoryKept() { std::filesystem::current_path(saved_); }

 private:
    std::filesystem::path saved_;
};

class CarryingOut : public ::testing::Test {
 protected:
    // A number is the exit status of a run that ends here; an empty result means the program goes
    // on to the viewer.
    std::optional<int> CarryOut(const std::vector<std::string_view>& arguments) {
        return shell::CarryOutCommandLine(shell::ParseCommandLine(arguments), out.Get(), err.Get());
    }
    CapturedStream out;
    CapturedStream err;
    // Declared before the folder, so it notes the directory before the folder is made and restores
    // it after the folder is destroyed.
    WorkingDirectoryKept directoryKept;
    testing_support::TempFolder folder;
};

TEST_F(CarryingOut, HelpAndVersionGoToStandardOutput) {
    EXPECT_EQ(CarryOut({"-h"}), 0);
    std::string usage = out.Text();
    // Searching backwards from position 0 can only match at the very start, so this tests a
    // prefix.
    EXPECT_EQ(usage.rfind("Usage: manual [DIRECTORY]\n", 0), 0u) << usage;
    for (const char* needed : {"MANUAL.TXT", "ORDERFRM.TXT", "--help", "--version", "Escape"}) {
        EXPECT_NE(usage.find(needed), std::string::npos) << needed;
    }
    EXPECT_TRUE(std::all_of(usage.begin(), usage.end(), [](char c) {
        return c == '\n' || (c >= 32 && c < 127);
    })) << "only plain text lines";
    EXPECT_EQ(err.Text(), "");

    // A stream of its own, because the fixture's already holds the usage text and the prefix is
    // looked for at the start.
    CapturedStream versionOut;
    EXPECT_EQ(shell::CarryOutCommandLine(shell::ParseCommandLine({"--version"}), versionOut.Get(),
                                         err.Get()),
              0);
    EXPECT_EQ(versionOut.Text().rfind("manual ", 0), 0u) << versionOut.Text();
    EXPECT_EQ(err.Text(), "");
}

TEST_F(CarryingOut, MisuseSaysWhatAndWhereToLook) {
    struct Case {
        std::vector<std::string_view> Arguments;
        std::string Message;
    };
    // In the short form only the refused letter is named, here the escape character, and the rest
    // of the word is dropped. The long form names the whole word, with each control character
    // written as four plain ones, such as \x1b.
    const Case cases[] = {
        {{"--bogus"}, "manual: unrecognized option '--bogus'\n" + kTry},
        {{"one", "two"}, "manual: extra operand 'two'\n" + kTry},
        // What getopt would write as it is reaches the terminal quoted.
        {{"-\x1b]0;x\x07"}, "manual: invalid option -- '\\x1b'\n" + kTry},
        {{"--\x1b]0;x\x07"}, "manual: unrecognized option '--\\x1b]0;x\\x07'\n" + kTry},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Joined(c.Arguments));
        CapturedStream caseOut;
        CapturedStream caseErr;
        EXPECT_EQ(shell::CarryOutCommandLine(shell::ParseCommandLine(c.Arguments), caseOut.Get(),
                                             caseErr.Get()),
                  shell::kExitMisuse);
        EXPECT_EQ(caseErr.Text(), c.Message);
        EXPECT_EQ(caseOut.Text(), "");
    }
}

TEST_F(CarryingOut, TheDirectoryIsEnteredBeforeTheViewerStarts) {
    std::filesystem::create_directory(folder.Path() / "game");
    // The operand "game" is relative, so the parent has to be the working directory first.
    std::filesystem::current_path(folder.Path());
    EXPECT_EQ(CarryOut({"game"}), std::nullopt);
    // The system reports the working directory with symbolic links resolved, so the expected path
    // is resolved as well.
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(folder.Path() / "game"));
    EXPECT_EQ(out.Text() + err.Text(), "");
    // Without an operand the program stays where it was started.
    EXPECT_EQ(CarryOut({}), std::nullopt);
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(folder.Path() / "game"));
}

TEST_F(CarryingOut, ADirectoryThatCannotBeEnteredIsNamedOnOneLine) {
    folder.Write("MANUAL.TXT", "not a directory\r\n");
    // The line break inside the name would split the message in two if it were written as it is.
    const std::string missing = (folder.Path() / "no such\ngame").string();
    const std::string file = (folder.Path() / "MANUAL.TXT").string();
    struct Case {
        std::string Directory;
        std::string Reason;
    };
    // The last row shows that an empty operand is tried as a directory and refused, unlike no
    // operand at all, which stays in place and succeeds.
    const Case cases[] = {
        {missing, "No such file or directory"},
        {file, "Not a directory"},
        {"", "No such file or directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Directory);
        CapturedStream caseErr;
        auto before = std::filesystem::current_path();
        EXPECT_EQ(shell::CarryOutCommandLine(shell::ParseCommandLine({c.Directory}), out.Get(),
                                             caseErr.Get()),
                  shell::kExitFailure);
        EXPECT_EQ(caseErr.Text(), "manual: cannot enter the directory " +
                                      console::QuotedName(c.Directory) + ": " + c.Reason + "\n");
        EXPECT_EQ(std::filesystem::current_path(), before);
    }
    EXPECT_EQ(out.Text(), "");
}

// A usage text or a version that could not be written is no success.
TEST_F(CarryingOut, OutputThatCannotBeWrittenFails) {
    // Every write to this device fails for lack of space. The stream buffers short texts, so the
    // failure may only show once they are flushed.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> full(std::fopen("/dev/full", "w"),
                                                         &std::fclose);
    ASSERT_TRUE(full);
    for (const char* option : {"--help", "--version"}) {
        SCOPED_TRACE(option);
        CapturedStream caseErr;
        EXPECT_EQ(shell::CarryOutCommandLine(shell::ParseCommandLine({option}), full.get(),
                                             caseErr.Get()),
                  shell::kExitFailure);
        EXPECT_EQ(caseErr.Text(), "manual: write error: No space left on device\n");
        // The error mark on a stream lasts until cleared. Without this, --version would begin on a
        // stream already marked by --help, and its own failure would not be what is tested.
        std::clearerr(full.get());
    }
}

}  // namespace
