// The terminal around the program: the shell's screen hidden behind the alternate screen and
// back afterwards, the modes restored, and the notice shown while the terminal is too small.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "tests/e2e/manual_program.h"
#include "tests/e2e/screen_checks.h"

namespace e2e {
namespace {

// The viewer's window: its frame fills rows 1 to 24, and line k of the document shows on row
// kTextRow + k - 1 from kTextColumn, as many as kTextRows of them.
constexpr int kTextRow = 2;
constexpr int kTextColumn = 2;
constexpr int kTextRows = 22;

// A manual of 30 numbered lines.
std::string NumberedManual() {
    std::string file;
    for (int k = 1; k <= 30; ++k) {
        char line[48];
        std::snprintf(line, sizeof line, "Line %02d of the numbered manual.\r\n", k);
        file += line;
    }
    return file;
}

std::string ExpectedLine(int k) {
    char line[48];
    std::snprintf(line, sizeof line, "Line %02d of the numbered manual.", k);
    return line;
}

bool ShowsFirstPage(const VtermScreen& screen) {
    if (screen.Text(1, 1, 1) != "╔" || screen.Text(24, 1, 1) != "╚") return false;
    for (int k = 1; k <= kTextRows; ++k) {
        std::string line = ExpectedLine(k);
        int row = kTextRow + k - 1;
        if (screen.Text(row, kTextColumn, static_cast<int>(line.size())) != line) return false;
    }
    return true;
}

TEST(TerminalState, ShellScreenStaysBehindTheProgramAndComesBack) {
    Sandbox sandbox;
    SessionOptions options = ManualOptions();
    // The shell has written to the main screen before the program starts.
    options.Command = {"/bin/sh", "-c", "printf 'MAIN SCREEN'; exec \"$0\"", MANUAL_BINARY};
    ProgramRun session(sandbox, options);
    ASSERT_TRUE(session.WaitForText(14, 12, "               PRESS ANY KEY TO END"))
        << session.Dump();
    EXPECT_TRUE(session.Screen().AltScreen());
    EXPECT_FALSE(session.Screen().ScreenContains("MAIN SCREEN")) << session.Dump();
    // The keypad's application mode: the cursor keys come as the terminal's description says.
    EXPECT_EQ(session.BytesFor(Key::Up), "\x1bOA");
    session.Type("x");
    auto exit = session.WaitExit();
    ASSERT_TRUE(exit) << session.Dump();
    EXPECT_TRUE(exit->Exited && exit->Code == 0) << exit->Describe();
    EXPECT_EQ(session.Screen().Text(1, 1, 11), "MAIN SCREEN") << session.Dump();
    EXPECT_FALSE(session.Screen().ScreenContains("PRESS ANY KEY")) << session.Dump();
    EXPECT_EQ(TerminalNotGivenBack(session), "") << session.Dump();
}

// The notice names the size the program needs and the size it has, and stands in the middle
// of the terminal: as many blank rows above as below it, and on each of its rows as many blank
// columns left as right, give or take one.
std::string NoticeProblems(const VtermScreen& screen, int rows, int columns) {
    std::string all;
    int top = 0;
    int bottom = 0;
    std::string problems;
    for (int row = 1; row <= screen.Rows(); ++row) {
        std::string text = screen.RowText(row);
        all += text + "\n";
        auto first = text.find_first_not_of(' ');
        if (first == std::string::npos) continue;
        if (top == 0) top = row;
        bottom = row;
        auto last = text.find_last_not_of(' ');
        int left = static_cast<int>(first);
        int right = static_cast<int>(text.size() - 1 - last);
        if (std::abs(left - right) > 1) problems += "row " + std::to_string(row) + " off centre; ";
    }
    if (top == 0) return "no notice";
    if (std::abs((top - 1) - (screen.Rows() - bottom)) > 1) problems += "not centred vertically; ";
    std::string have = std::to_string(columns) + R"(\s*[xX]\s*)" + std::to_string(rows);
    if (!std::regex_search(all, std::regex(R"(80\s*[xX]\s*2[45])"))) {
        problems += "needed size not named; ";
    }
    if (!std::regex_search(all, std::regex(have))) problems += "present size not named; ";
    if (all.find("Line 01") != std::string::npos) problems += "document shown clipped; ";
    return problems;
}

TEST(TerminalState, TooSmallTerminalGetsANoticeUntilItIsLargeEnough) {
    Sandbox sandbox;
    sandbox.Write("MANUAL.TXT", NumberedManual());
    ProgramRun session(sandbox, ManualOptions("xterm-256color", {20, 60}));
    auto noticeFor = [&](int rows, int columns) {
        return [=](const VtermScreen& s) { return NoticeProblems(s, rows, columns).empty(); };
    };
    EXPECT_TRUE(session.WaitFor(noticeFor(20, 60)))
        << NoticeProblems(session.Screen(), 20, 60) << "\n"
        << session.Dump();

    session.Resize({25, 80});
    EXPECT_TRUE(session.WaitFor(ShowsFirstPage)) << session.Dump();

    // Shrinking again, and to another size, brings the notice back with the new size in it.
    session.Resize({22, 70});
    EXPECT_TRUE(session.WaitFor(noticeFor(22, 70)))
        << NoticeProblems(session.Screen(), 22, 70) << "\n"
        << session.Dump();

    session.Press(Key::Escape);
    auto exit = session.WaitExit();
    ASSERT_TRUE(exit) << session.Dump();
    EXPECT_TRUE(exit->Exited && exit->Code == 0) << exit->Describe();
    EXPECT_EQ(TerminalNotGivenBack(session), "") << session.Dump();
}

// Most terminals open one row short of the PC screen; rows 1 to 24, the whole frame, are then
// shown as they are.
TEST(TerminalState, EightyByTwentyFourShowsRowsOneToTwentyFour) {
    Sandbox sandbox;
    sandbox.Write("MANUAL.TXT", NumberedManual());
    ProgramRun session(sandbox, ManualOptions("xterm-256color", {24, 80}));
    EXPECT_TRUE(session.WaitFor(ShowsFirstPage)) << session.Dump();
    session.Press(Key::Escape);
    EXPECT_TRUE(session.WaitExit()) << session.Dump();
}

}  // namespace
}  // namespace e2e
