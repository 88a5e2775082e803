// A manual that changes while it is shown: cut short under the viewer, or replaced by a new
// file. No key hangs or fails on it, and the program ends cleanly on Escape.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/hostile_support.h"
#include "tests/e2e/manual_program.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// A manual of 100 lines, shown and fully indexed (End, then Home) before it is changed.
class ChangedWhileShown : public ::testing::Test {
 protected:
    void SetUp() override {
        original_ = NumberedDocument(100);
        sandbox_.Write("MANUAL.TXT", original_);
        session_.emplace(sandbox_, ManualOptions());
        auto lines = ViewerLines(original_, 100);
        ASSERT_TRUE(session_->WaitFor(FrameShown)) << session_->Dump();
        session_->Press(Key::End);
        ASSERT_TRUE(WaitForWindow(lines, 78)) << session_->Dump();
        session_->Press(Key::Home);
        ASSERT_TRUE(WaitForWindow(lines, 0)) << session_->Dump();
    }

    bool WaitForWindow(const std::vector<std::string>& lines, std::size_t first) {
        return session_->WaitFor(
            [&](const VtermScreen& s) { return WindowDifference(s, lines, first).empty(); });
    }

    fs::path Manual() const { return sandbox_.WorkDirectory() / "MANUAL.TXT"; }

    Sandbox sandbox_;
    std::optional<ProgramRun> session_;
    std::string original_;
};

// Lines past the new end read as empty: End shows a blank window (its lines 79 to 100 are
// gone), Home the ten lines left above what End left, and no key hangs or fails.
TEST_F(ChangedWhileShown, TruncatedFileReadsAsItsNewEnd) {
    fs::resize_file(Manual(), NumberedDocument(10).size());
    ProgramRun& s = *session_;
    s.Press(Key::End);
    const std::vector<std::string> none;
    EXPECT_TRUE(WaitForWindow(none, 0)) << s.Dump();
    s.Press(Key::Home);
    EXPECT_TRUE(WaitForWindow(ViewerLines(NumberedDocument(10), 10), 0)) << s.Dump();
    for (Key key : {Key::Down, Key::PageDown, Key::Up, Key::PageUp, Key::Right, Key::Left}) {
        s.Press(key);
    }
    s.Press(Key::F3);
    ASSERT_TRUE(s.WaitForText(6, 11, " Enter Search Text: ")) << s.Dump();
    s.Type("line 00050");
    s.Press(Key::Enter);
    EXPECT_TRUE(s.WaitForText(5, 32, "Match not found!")) << s.Dump();
    s.Type(" ");
    fs::resize_file(Manual(), 0);
    s.Press(Key::End);
    EXPECT_TRUE(WaitForWindow(none, 0)) << s.Dump();
    EXPECT_EQ(EscapeEndsCleanly(s), "") << s.Dump();
}

// Lines rewritten where they stand show at the next key that reads them, also a line that
// the keys before it had read already: the program holds no stale copy of the file.
TEST_F(ChangedWhileShown, LinesRewrittenInPlaceShowAtTheNextKey) {
    ProgramRun& s = *session_;
    auto before = ViewerLines(original_, 100);
    s.Press(Key::Down);
    ASSERT_TRUE(WaitForWindow(before, 1)) << s.Dump();
    s.Press(Key::Up);
    ASSERT_TRUE(WaitForWindow(before, 0)) << s.Dump();
    std::string changed = original_;
    for (std::size_t at = changed.find("ine"); at != std::string::npos;
         at = changed.find("ine", at + 3)) {
        changed.replace(at, 3, "INE");
    }
    ASSERT_NE(changed, original_);
    {
        std::fstream file(Manual(), std::ios::in | std::ios::out | std::ios::binary);
        file.write(changed.data(), static_cast<std::streamsize>(changed.size()));
    }
    // The rows already shown keep what they show; the line that comes in is read anew.
    auto after = ViewerLines(changed, 100);
    std::vector<std::string> down(before.begin() + 1, before.begin() + 22);
    down.push_back(after[22]);
    s.Press(Key::Down);
    EXPECT_TRUE(s.WaitFor([&](const VtermScreen& v) { return WindowDifference(v, down).empty(); }))
        << "the line that came in at the bottom\n"
        << s.Dump();
    std::vector<std::string> up{after[0]};
    up.insert(up.end(), before.begin() + 1, before.begin() + 22);
    s.Press(Key::Up);
    EXPECT_TRUE(s.WaitFor([&](const VtermScreen& v) { return WindowDifference(v, up).empty(); }))
        << "the line that came in at the top\n"
        << s.Dump();
    EXPECT_EQ(EscapeEndsCleanly(s), "") << s.Dump();
}

// The open manual stays the file that was opened; printing reads the new one, and the viewer,
// which opens the manual again after printing, then shows the new one.
TEST_F(ChangedWhileShown, ReplacedFileShowsAfterPrinting) {
    std::string replacement;
    for (int k = 1; k <= 40; ++k) replacement += "Replacement " + NumberedLine(k) + "\r\n";
    sandbox_.Write("incoming.tmp", replacement);
    fs::rename(sandbox_.WorkDirectory() / "incoming.tmp", Manual());
    ProgramRun& s = *session_;
    s.Press(Key::Down);
    auto old = ViewerLines(original_, 100);
    EXPECT_TRUE(WaitForWindow(old, 1)) << s.Dump();
    s.Type("p");
    ASSERT_TRUE(s.WaitForText(8, 10, "1. Print complete manual.")) << s.Dump();
    s.Type("1");
    EXPECT_TRUE(WaitForWindow(ViewerLines(replacement, 40), 0)) << s.Dump();
    auto jobs = sandbox_.CapturedJobs();
    ASSERT_EQ(jobs.size(), 1u);
    std::string expected = PrintedStart(replacement);
    EXPECT_EQ(jobs[0].Bytes.substr(0, expected.size()), expected);
    EXPECT_EQ(EscapeEndsCleanly(s), "") << s.Dump();
}

}  // namespace
}  // namespace e2e
