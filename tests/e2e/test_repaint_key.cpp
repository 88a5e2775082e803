// Ctrl+L through the terminal: another process writes to the program's terminal (text in its
// own colours, a cursor move, an erase), and Ctrl+L brings back the screen the program shows,
// cell for cell and colour for colour, while every other ignored key leaves the junk standing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/manual_program.h"
#include "tests/e2e/viewer_model.h"

namespace e2e {
namespace {

std::string NumberedDocument(int count) {
    std::string bytes;
    for (int k = 1; k <= count; ++k) bytes += "Line " + std::to_string(k) + " of the manual\r\n";
    return bytes;
}

// What a background job or a message to the terminal might leave: coloured text in the window
// and on the key-help line, a cleared stretch of a row, and the cursor somewhere else.
const std::string kJunk =
    "\r\n\x1b[41;33mJUNK FROM ANOTHER PROCESS\x1b[25;30HJUNK ON ROW 25\x1b[0m"
    "\x1b[12;5H\x1b[K\x1b[8;20Hmore junk";

bool JunkShown(const VtermScreen& screen) { return screen.ScreenContains("JUNK ON ROW 25"); }

TEST(RepaintKey, CtrlLBringsBackTheProgramsScreenAfterAnotherProcessWrote) {
    const char* terms[] = {"xterm-256color", "linux", "tmux-256color"};
    const std::string document = NumberedDocument(100);
    const auto lines = ReadDocumentLines(document);
    for (const char* term : terms) {
        SCOPED_TRACE(term);
        Sandbox sandbox;
        sandbox.Write("MANUAL.TXT", document);
        ProgramRun session(sandbox, ManualOptions(term));
        ASSERT_TRUE(Holds(WaitForView(session, lines, View{})));
        // Down first, so that the view on show is one the program reached, not its first. The
        // longest line has 22 characters: the horizontal diamond stands at 76 * 1 \ 22 = 3.
        session.Press(Key::Down);
        ASSERT_TRUE(Holds(WaitForView(session, lines, View{2, 1, 0, 3})));
        const std::vector<ShownCell> shown = Snapshot(session.Screen());

        session.WriteFromElsewhere(kJunk);
        ASSERT_TRUE(session.WaitFor(JunkShown)) << session.Dump();
        ASSERT_FALSE(SnapshotDifference(session.Screen(), shown).empty());

        // An ignored key repaints nothing, and a key that scrolls redraws only what moved: the
        // junk on the key-help line stays.
        session.SendBytes("\x0b");
        session.Press(Key::Down);
        ASSERT_TRUE(session.WaitFor([&](const VtermScreen& screen) {
            return screen.ScreenContains("Line 24 of the manual");
        })) << session.Dump();
        EXPECT_TRUE(JunkShown(session.Screen())) << session.Dump();

        // Ctrl+L sends the whole screen: the view the program has, and nothing else.
        session.SendBytes("\x0c");
        EXPECT_TRUE(Holds(WaitForView(session, lines, View{3, 1, 0, 3})));
        EXPECT_FALSE(session.Screen().ScreenContains("JUNK")) << session.Dump();
        EXPECT_FALSE(session.Screen().ScreenContains("junk")) << session.Dump();
        // Back where the screen was taken, every cell and colour is as it was.
        session.Press(Key::Up);
        EXPECT_TRUE(session.WaitFor([&](const VtermScreen& screen) {
            return SnapshotDifference(screen, shown).empty();
        })) << SnapshotDifference(session.Screen(), shown)
            << "\n"
            << session.Dump();

        // The viewer goes on from where it was.
        session.Press(Key::PageDown);
        EXPECT_TRUE(Holds(WaitForView(session, lines, View{24, 1, 24 * 20 / 101, 3})));
        session.Press(Key::Escape);
        auto exit = session.WaitExit();
        ASSERT_TRUE(exit) << session.Dump();
        EXPECT_TRUE(exit->Exited && exit->Code == 0) << exit->Describe();
    }
}

}  // namespace
}  // namespace e2e
