// The program shell on the headless console: the existence check, the standard viewer call,
// and the start-up error screen for every way an error can reach it.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>

#include "console/headless/headless_console.h"
#include "console/numbered_error.h"
#include "shell/program_shell.h"
#include "support/file_handle.h"
#include "tests/common/program_state.h"
#include "tests/common/temp_folder.h"

namespace {

using console::HeadlessConsole;

constexpr const char* kMissing[] = {
    "Sorry, I can't find the file MANUAL.TXT.  This file ",
    "must be available in this directory.  Please copy    ",
    "the file MANUAL.TXT to this directory or reinstall. ",
};
constexpr const char* kMemory[] = {
    "Sorry, I can't find enough memory to display the   ",
    "manual.  Please exit this program and run MANUAL.EXE",
    "to see the manual for this application.",
};
constexpr const char* kGeneral[] = {
    "Sorry, an error has occurred while attempting to     ",
    "to run the program MANUAL.EXE.  Please attempt to  ",
    "to run this program after quitting QUILLON PARLOR SET",
};
constexpr const char* kPressAnyKey = "               PRESS ANY KEY TO END                  ";

// What the stand-in viewer does when the shell calls it.
std::function<void()> viewerAction;
struct ViewerCall {
    std::string FileName;
    int Width, Height, Color, Filter, Action;
};
std::vector<ViewerCall> viewerCalls;

void StandInViewer(console::String& FileName, std::int16_t& Width, std::int16_t& Height,
                   std::int16_t& Color, std::int16_t& Filter, std::int16_t& Action) {
    viewerCalls.push_back({console::ToStd(FileName), Width, Height, Color, Filter, Action});
    if (viewerAction) viewerAction();
}

class ProgramShell : public ::testing::Test {
 protected:
    void SetUp() override {
        testing_support::ResetProgramState();
        viewerAction = nullptr;
        viewerCalls.clear();
    }
    void TearDown() override { testing_support::ResetProgramState(); }
    void WriteManual(std::string_view bytes = "Line one\r\n") { folder.Write("MANUAL.TXT", bytes); }
    // Runs the program until it waits for a key that the test did not give; the screen is
    // then as the user sees it while the program waits.
    void RunUntilKeyWait() {
        EXPECT_THROW(shell::ProgramStart(&StandInViewer), console::ScriptExhausted);
    }
    // Rows 10-12 and 14 hold the three lines and the key line from column 12; every other
    // cell is blank, all in the given attribute.
    void ExpectErrorScreen(const char* const (&lines)[3], std::uint8_t attribute) {
        std::string expected[26];
        for (int i = 0; i < 3; ++i) expected[10 + i] = lines[i];
        expected[14] = kPressAnyKey;
        for (int row = 1; row <= 25; ++row) {
            SCOPED_TRACE("row " + std::to_string(row));
            std::string want = std::string(11, ' ') + expected[row];
            if (expected[row].empty()) want.clear();
            want.resize(80, ' ');
            EXPECT_EQ(con.Row(row), want);
            for (int col = 1; col <= 80; ++col) {
                ASSERT_EQ(con.AttributeAt(row, col), attribute) << "column " << col;
            }
        }
    }

    HeadlessConsole con;
    testing_support::TempFolder folder;
};

TEST_F(ProgramShell, MissingManualShowsItsMessageBeforeAnythingElse) {
    RunUntilKeyWait();
    EXPECT_TRUE(viewerCalls.empty());
    // The console's colours at program start: light grey on black.
    ExpectErrorScreen(kMissing, 0x07);
}

TEST_F(ProgramShell, AKeyEndsTheErrorScreenWithAClearedScreen) {
    con.AddKey("x");  // typed before the screen appears: it ends the wait at once
    shell::ProgramStart(&StandInViewer);
    EXPECT_EQ(con.KeysLeft(), 0u);
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(con.Row(row), std::string(80, ' '));
}

TEST_F(ProgramShell, FindsTheManualWhateverTheCaseOfItsName) {
    folder.Write("Manual.Txt", "");
    viewerAction = [] {};
    shell::ProgramStart(&StandInViewer);
    ASSERT_EQ(viewerCalls.size(), 1u);
}

TEST_F(ProgramShell, CallsTheViewerOnceWithTheStandardGeometry) {
    WriteManual("");  // an empty manual passes the existence check
    viewerAction = [this] {
        // The viewer runs on the text screen with the shell's colours.
        EXPECT_EQ(con.Attribute(), 0x0F);
        con.SetColor(15, 1);
        con.Print("viewer text");
    };
    shell::ProgramStart(&StandInViewer);  // no key is asked for after a normal end
    ASSERT_EQ(viewerCalls.size(), 1u);
    const ViewerCall& call = viewerCalls[0];
    EXPECT_EQ(call.FileName, "manual.txt");
    EXPECT_EQ(call.Width, 78);
    EXPECT_EQ(call.Height, 22);
    EXPECT_EQ(call.Color, 31);
    EXPECT_EQ(call.Filter, 0);
    EXPECT_EQ(call.Action, 0);
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(con.Row(row), std::string(80, ' '));
    EXPECT_TRUE(con.Recorder().Submitted().empty());
}

// An error anywhere in the viewer reaches the same screen, in the colours the viewer set last,
// with the lines chosen by its number.
TEST_F(ProgramShell, ErrorsInsideTheViewerChooseTheirLines) {
    struct Case {
        const char* Name;
        std::function<void()> Raise;
        const char* const (*Lines)[3];
    };
    const Case cases[] = {
        {"7", [] { throw console::NumberedError(7); }, &kMemory},
        {"14", [] { throw console::NumberedError(14); }, &kMemory},
        {"52", [] { throw console::NumberedError(52); }, &kMissing},
        {"53", [] { throw console::NumberedError(53); }, &kMissing},
        {"75", [] { throw console::NumberedError(75); }, &kGeneral},
        {"25", [] { throw console::NumberedError(25); }, &kGeneral},
        {"string past its limit",
         [] {
             console::String s(32767, 'x');
             s += 'y';
         },
         &kMemory},
        {"allocation failure", [] { throw std::bad_alloc(); }, &kMemory},
        {"fault of the program", [] { throw std::logic_error("bug"); }, &kGeneral},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteManual();
        viewerAction = [this, &c] {
            con.SetColor(14, 4);
            con.Print("the window");
            c.Raise();
        };
        RunUntilKeyWait();
        ExpectErrorScreen(*c.Lines, 0x4E);
    }
}

// The viewer reports a memory shortage or a failed opening only through the file error number;
// ending quietly then would look like success.
TEST_F(ProgramShell, ViewerReturningWithAFileErrorShowsTheErrorScreen) {
    struct Case {
        int Number;
        const char* const (*Lines)[3];
    };
    for (const Case& c : {Case{14, &kMemory}, Case{53, &kMissing}, Case{75, &kGeneral}}) {
        SCOPED_TRACE(c.Number);
        WriteManual();
        viewerAction = [&c] {
            console::Current().SetColor(15, 1);
            support::SetFileError(static_cast<std::int16_t>(c.Number));
        };
        RunUntilKeyWait();
        ExpectErrorScreen(*c.Lines, 0x1F);
    }
}

}  // namespace
