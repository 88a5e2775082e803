// Hostile manuals and order forms, end to end: binary bytes, a sparse file of 2 GB, one line of
// 1 MB, 100,000 lines, lines ended by LF or CR alone, an empty file, and names that lead to a
// directory, a FIFO, a device, an unreadable file, a link loop or /dev/zero. Each run is driven
// with PgDn, End, a search and a print, or ends at its error screen, and must end on Escape (or
// the error screen's key) with status 0, the terminal given back and no stray bytes sent.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "tests/e2e/hostile_support.h"
#include "tests/e2e/manual_program.h"
#include "tests/e2e/screen_checks.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

constexpr std::uintmax_t kTwoGigabytes = std::uintmax_t{2} << 30;
constexpr const char* kAbsentText = "QZXJVW";  // in none of the fixtures, in any case
// Bounds on what the program reads (terminfo and the keys included): the viewer, up to the
// end of its index and one search, and any run that ends at an error screen.
constexpr long long kMostReadByTheViewer = 1 << 20;
constexpr long long kMostReadForAnError = 64 << 20;

// How a run goes: the viewer shows the document, or one of the start-up error screens ends it.
// A print is sent and the viewer comes back, the print job reports the file missing, or an
// error screen ends the program.
enum class Outcome { Viewer, MemoryScreen, MissingManualScreen, GeneralScreen };
enum class Print { Printed, MissingFile, MemoryScreen, GeneralScreen };

std::optional<ErrorLines> ErrorLinesOf(Outcome outcome) {
    switch (outcome) {
        case Outcome::MemoryScreen:
            return ErrorLines::Memory;
        case Outcome::MissingManualScreen:
            return ErrorLines::MissingManual;
        case Outcome::GeneralScreen:
            return ErrorLines::General;
        case Outcome::Viewer:
            break;
    }
    return std::nullopt;
}

std::optional<ErrorLines> ErrorLinesOf(Print outcome) {
    if (outcome == Print::MemoryScreen) return ErrorLines::Memory;
    if (outcome == Print::GeneralScreen) return ErrorLines::General;
    return std::nullopt;
}

// A small deterministic generator, so a failing fixture can be made again.
class Bytes {
 public:
    explicit Bytes(std::uint32_t seed) : state_(seed) {}
    unsigned char Next() {
        state_ = state_ * 1664525u + 1013904223u;
        return static_cast<unsigned char>(state_ >> 24);
    }

 private:
    std::uint32_t state_;
};

// 40 lines of any byte but the line end, the tab (expanded), Ctrl-Z (the end of a text file)
// and 255 (a blank or a no-break space, as the terminal likes). The first line holds NUL, ESC
// and bytes above 127 for certain.
std::string BinaryLines() {
    Bytes random(7);
    std::string file = std::string("\0\x1b[2J\x80\x9b\xc2\x85\xfe", 10) + "\r\n";
    for (int line = 0; line < 40; ++line) {
        int length = random.Next() % 90;
        for (int i = 0; i < length; ++i) {
            unsigned char b = random.Next();
            if (b == '\r' || b == '\t' || b == 26 || b == 255) b = '.';
            file.push_back(static_cast<char>(b));
        }
        file += "\r\n";
    }
    return file;
}

// 64 KiB of every byte value, line ends and all.
std::string RandomBytes() {
    Bytes random(11);
    std::string file;
    for (int i = 0; i < 65536; ++i) file.push_back(static_cast<char>(random.Next()));
    return file;
}

void WriteFile(const fs::path& path, const std::string& bytes, std::uintmax_t size = 0) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    if (size > 0) fs::resize_file(path, size);  // the rest is a hole: nothing is stored
}

struct BadInput {
    const char* Name;
    // Makes the file of the given name in the work directory; returns the bytes it holds where
    // a reference of them is needed.
    std::function<std::string(const fs::path&)> Make;
    Outcome Viewing;          // as MANUAL.TXT
    Print Printing;           // as the file printed from the viewer
    int TopLineAfterEnd = 0;  // when not 0: End shows this line at the top
    bool AsNobody = false;    // the file must be unreadable to the program
    // Whether the window's text is compared with the reference reader's lines, which expands
    // no tabs.
    bool TextCompared = true;
};

std::string Text(const fs::path& path, const std::string& bytes) {
    WriteFile(path, bytes);
    return bytes;
}

const BadInput kBadInputs[] = {
    {"BinaryLines", [](const fs::path& p) { return Text(p, BinaryLines()); }, Outcome::Viewer,
     Print::Printed},
    {"RandomBytes", [](const fs::path& p) { return Text(p, RandomBytes()); }, Outcome::Viewer,
     Print::Printed, 0, false, false},
    // One line of 2 GB of NUL bytes: the string space stops it long before its end.
    {"SparseTwoGigabytes",
     [](const fs::path& p) {
         WriteFile(p, "", kTwoGigabytes);
         return std::string();
     },
     Outcome::MemoryScreen, Print::MemoryScreen},
    // 1000 lines and then a hole: the viewer indexes 700 lines and never reads further.
    {"SparseTwoGigabytesAfterText",
     [](const fs::path& p) {
         std::string text = NumberedDocument(1000);
         WriteFile(p, text, kTwoGigabytes);
         return text;
     },
     Outcome::Viewer, Print::MemoryScreen, 678},
    {"OneLineOfOneMegabyte",
     [](const fs::path& p) { return Text(p, std::string(1 << 20, 'x') + "\r\n"); },
     Outcome::MemoryScreen, Print::MemoryScreen},
    // 5000 tabs grow to 40,000 blanks, more than a string holds.
    {"LineOfTabs", [](const fs::path& p) { return Text(p, std::string(5000, '\t') + "\r\n"); },
     Outcome::MemoryScreen, Print::Printed},
    // 2,185 times seven letters and a tab: 17,480 characters before and after the expansion,
    // which fits in a string, although room for every tab to become 8 blanks would not.
    {"LongTabbedLineThatFits",
     [](const fs::path& p) {
         std::string line;
         for (int k = 0; k < 2185; ++k) line += "abcdefg\t";
         return Text(p, "first\r\n" + line + "\r\nlast\r\n");
     },
     Outcome::Viewer, Print::Printed, 0, false, false},
    {"HundredThousandLines", [](const fs::path& p) { return Text(p, NumberedDocument(100000)); },
     Outcome::Viewer, Print::MemoryScreen, 678},
    {"LineFeedsOnly", [](const fs::path& p) { return Text(p, NumberedDocument(40, "\n")); },
     Outcome::Viewer, Print::Printed},
    {"CarriageReturnsOnly", [](const fs::path& p) { return Text(p, NumberedDocument(40, "\r")); },
     Outcome::Viewer, Print::Printed},
    {"Empty", [](const fs::path& p) { return Text(p, ""); }, Outcome::Viewer, Print::Printed},
    {"Directory",
     [](const fs::path& p) {
         fs::create_directory(p);
         return std::string();
     },
     Outcome::GeneralScreen, Print::GeneralScreen},
    {"Fifo",
     [](const fs::path& p) {
         ::mkfifo(p.c_str(), 0644);
         return std::string();
     },
     Outcome::GeneralScreen, Print::GeneralScreen},
    {"CharacterDevice",
     [](const fs::path& p) {
         if (::mknod(p.c_str(), S_IFCHR | 0644, makedev(1, 3)) != 0) {
             fs::create_symlink("/dev/null", p);  // no right to make devices here
         }
         return std::string();
     },
     Outcome::GeneralScreen, Print::GeneralScreen},
    {"LinkToDevZero",
     [](const fs::path& p) {
         fs::create_symlink("/dev/zero", p);
         return std::string();
     },
     Outcome::GeneralScreen, Print::GeneralScreen},
    {"LinkLoop",
     [](const fs::path& p) {
         fs::create_symlink(p.filename().string() + ".other", p);
         fs::create_symlink(p.filename(), p.string() + ".other");
         return std::string();
     },
     Outcome::GeneralScreen, Print::GeneralScreen},
    {"DanglingLink",
     [](const fs::path& p) {
         fs::create_symlink("nowhere.txt", p);
         return std::string();
     },
     Outcome::MissingManualScreen, Print::MissingFile},
    {"Unreadable",
     [](const fs::path& p) {
         WriteFile(p, NumberedDocument(30));
         ::chmod(p.c_str(), 0);
         return std::string();
     },
     Outcome::GeneralScreen, Print::GeneralScreen, 0, true},
};

// Root reads every file; the unreadable cases run the program as nobody instead, in a sandbox
// that nobody may enter and whose print-jobs folder nobody may write to.
bool PrepareForNobody(const Sandbox& sandbox, SessionOptions& options) {
    if (::access("/usr/bin/setpriv", X_OK) != 0) return false;
    for (const fs::path& dir : {sandbox.Home(), sandbox.WorkDirectory(), sandbox.BinDirectory()}) {
        ::chmod(dir.c_str(), 0755);
    }
    ::chmod((sandbox.Home() / "print-jobs").c_str(), 0777);
    options.Command = {
        "/usr/bin/setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", "--",
        MANUAL_BINARY};
    return true;
}

class BadInputs : public ::testing::TestWithParam<BadInput> {
 protected:
    void Start(bool asNobody) {
        SessionOptions options = ManualOptions();
        if (asNobody && !PrepareForNobody(sandbox_, options)) {
            GTEST_SKIP() << "setpriv is missing: no way to make a file unreadable to root";
        }
        session_.emplace(sandbox_, options);
    }

    // The error screen stands, and its key ends the program cleanly. Even a file of 2 GB has
    // not been read whole by then.
    void ExpectErrorScreenEnds(ErrorLines lines) {
        ASSERT_TRUE(session_->WaitFor([&](const VtermScreen& s) {
            return ErrorScreenShown(s, lines);
        })) << ErrorLinesName(lines)
            << "\n"
            << session_->Dump();
        auto read = BytesRead(session_->Pid());
        ASSERT_TRUE(read) << "no /proc io figures";
        EXPECT_LT(*read, kMostReadForAnError);
        session_->Press(Key::PageDown);
        auto exit = session_->WaitExit();
        ASSERT_TRUE(exit) << session_->Dump();
        EXPECT_TRUE(exit->Exited && exit->Code == 0) << exit->Describe();
        EXPECT_EQ(TerminalNotGivenBack(*session_), "") << session_->Dump();
    }

    void PageDownEndAndSearch(int topLineAfterEnd) {
        ProgramRun& s = *session_;
        s.Press(Key::PageDown);
        s.Press(Key::End);
        if (topLineAfterEnd > 0) {
            auto lines = ViewerLines(manualBytes_, 700);
            auto first = static_cast<std::size_t>(topLineAfterEnd - 1);
            EXPECT_TRUE(s.WaitFor([&](const VtermScreen& screen) {
                return ManualDifference(screen, lines, first).empty();
            })) << ManualDifference(s.Screen(), lines, first)
                << "\n"
                << s.Dump();
        }
        s.Press(Key::F3);
        ASSERT_TRUE(s.WaitForText(6, 11, " Enter Search Text: ")) << s.Dump();
        s.Type(kAbsentText);
        s.Press(Key::Enter);
        ASSERT_TRUE(s.WaitForText(5, 32, "Match not found!")) << s.Dump();
        s.Type(" ");
        ASSERT_TRUE(s.WaitFor([](const VtermScreen& screen) {
            return !screen.ScreenContains("Match not found!") && FrameShown(screen);
        })) << s.Dump();
        // The viewer reads the lines it shows and indexes 700 at most, whatever the file's size.
        auto read = BytesRead(s.Pid());
        ASSERT_TRUE(read) << "no /proc io figures";
        EXPECT_LT(*read, kMostReadByTheViewer);
    }

    // P and the menu choice; then the viewer is back from line 1 and the job holds the printed
    // file's lines, or the print job reports the file missing, or an error screen ends the run.
    void PrintAndCheck(char choice, Print outcome, const std::string& printedBytes,
                       std::string_view printedName) {
        ProgramRun& s = *session_;
        s.Type("p");
        ASSERT_TRUE(s.WaitForText(8, 10, "1. Print complete manual.")) << s.Dump();
        s.Type(std::string(1, choice));
        if (auto lines = ErrorLinesOf(outcome)) {
            ExpectErrorScreenEnds(*lines);
            EXPECT_TRUE(sandbox_.CapturedJobs().empty());
            return;
        }
        if (outcome == Print::MissingFile) {
            std::string first = "Sorry, I can't find the file " + std::string(printedName) + ".";
            ASSERT_TRUE(s.WaitForText(10, 12, first)) << s.Dump();
            s.Type(" ");
        }
        auto manualLines = ViewerLines(manualBytes_, kTextRows);
        ASSERT_TRUE(s.WaitFor([&](const VtermScreen& screen) {
            return FrameShown(screen) && !screen.ScreenContains("Print complete") &&
                   ManualDifference(screen, manualLines).empty();
        })) << ManualDifference(s.Screen(), manualLines)
            << "\n"
            << s.Dump();
        auto jobs = sandbox_.CapturedJobs();
        if (outcome == Print::MissingFile) {
            EXPECT_TRUE(jobs.empty());
        } else {
            ASSERT_EQ(jobs.size(), 1u);
            std::string expected = PrintedStart(printedBytes);
            EXPECT_EQ(jobs[0].Bytes.substr(0, expected.size()), expected);
        }
        EXPECT_EQ(EscapeEndsCleanly(s), "") << s.Dump();
    }

    std::string ManualDifference(const VtermScreen& screen, const std::vector<std::string>& lines,
                                 std::size_t first = 0) const {
        return compareManual_ ? WindowDifference(screen, lines, first) : "";
    }

    Sandbox sandbox_;
    std::optional<ProgramRun> session_;
    std::string manualBytes_;
    bool compareManual_ = true;
};

TEST_P(BadInputs, AsTheManual) {
    const BadInput& input = GetParam();
    manualBytes_ = input.Make(sandbox_.WorkDirectory() / "MANUAL.TXT");
    compareManual_ = input.TextCompared;
    Start(input.AsNobody);
    if (IsSkipped()) return;
    if (auto lines = ErrorLinesOf(input.Viewing)) {
        ExpectErrorScreenEnds(*lines);
    } else {
        auto firstPage = ViewerLines(manualBytes_, kTextRows);
        ASSERT_TRUE(session_->WaitFor([&](const VtermScreen& s) {
            return FrameShown(s) && ManualDifference(s, firstPage).empty();
        })) << ManualDifference(session_->Screen(), firstPage)
            << "\n"
            << session_->Dump();
        PageDownEndAndSearch(input.TopLineAfterEnd);
        if (HasFatalFailure()) return;
        PrintAndCheck('1', input.Printing, manualBytes_, "MANUAL.TXT");
    }
    EXPECT_EQ(StrayList(session_->RawOutput(), StreamRules{}), "");
}

// The manual is a plain one; the order form is the hostile file, chosen with 2.
TEST_P(BadInputs, AsTheOrderForm) {
    const BadInput& input = GetParam();
    manualBytes_ = NumberedDocument(30);
    sandbox_.Write("MANUAL.TXT", manualBytes_);
    std::string orderForm = input.Make(sandbox_.WorkDirectory() / "ORDERFRM.TXT");
    Start(input.AsNobody);
    if (IsSkipped()) return;
    ASSERT_TRUE(session_->WaitFor(FrameShown)) << session_->Dump();
    PrintAndCheck('2', input.Printing, orderForm, "ORDERFRM.TXT");
    // The missing file's tone is the terminal's bell.
    StreamRules rules;
    rules.Bell = input.Printing == Print::MissingFile;
    EXPECT_EQ(StrayList(session_->RawOutput(), rules), "");
}

INSTANTIATE_TEST_SUITE_P(Corpus, BadInputs, ::testing::ValuesIn(kBadInputs),
                         [](const auto& test) { return std::string(test.param.Name); });

}  // namespace
}  // namespace e2e
