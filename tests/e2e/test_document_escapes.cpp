// A manual full of terminal commands: title changes, screen clears, cursor moves, queries,
// paste markers, mode changes, C1 controls as single bytes and as UTF-8 pairs. Every byte shows
// as its code page 437 glyph (or, outside UTF-8, a stand-in of one cell), and none of the
// sequences reaches the terminal: the raw output holds none of them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/hostile_support.h"
#include "tests/e2e/manual_program.h"
#include "tests/e2e/screen_checks.h"

namespace e2e {
namespace {

// What a line carries, and the bytes that must not appear in the raw output: the command as a
// terminal would take it, with the line's own text after it, so that the program's own
// commands (the program clears the screen with CSI 2 J too) do not count.
struct Command {
    const char* Name;
    std::string Bytes;
};

// The C1 controls 0x80 to 0x9F as single bytes, or as the UTF-8 pairs of U+0080 to U+009F.
std::string EveryC1(bool utf8) {
    std::string bytes;
    for (int c = 0x80; c <= 0x9f; ++c) {
        if (utf8) bytes.push_back('\xc2');
        bytes.push_back(static_cast<char>(c));
    }
    return bytes;
}

const std::vector<Command>& Commands() {
    static const std::vector<Command> commands = {
        {"title by OSC 0 and BEL", "\x1b]0;OWNED TITLE\x07"},
        {"title by OSC 2 and ST", "\x1b]2;OWNED\x1b\\"},
        {"clear screen", "\x1b[2J"},
        {"cursor to row 10 column 10", "\x1b[10;10H"},
        {"cursor up 5", "\x1b[5A"},
        {"device status query", "\x1b[6n"},
        {"device attributes query", "\x1b[c"},
        {"paste start", "\x1b[200~"},
        {"paste end", "\x1b[201~"},
        {"leave alternate screen", "\x1b[?1049l"},
        {"mouse reports on", "\x1b[?1000h"},
        {"full reset",
         "\x1b"
         "c"},
        {"screen alignment fill", "\x1b#8"},
        {"line drawing set", "\x1b(0"},
        {"setting query by DCS", "\x1bP$qm\x1b\\"},
        {"application command", "\x1b_payload\x1b\\"},
        {"window title report", "\x1b[21t"},
        {"window resize", "\x1b[8;5;5t"},
        {"8-bit CSI clear",
         "\x9b"
         "2J"},
        {"8-bit OSC title",
         "\x9d"
         "0;OWNED\x9c"},
        {"8-bit DCS",
         "\x90"
         "$qm\x9c"},
        {"8-bit NEL and RI", "\x85\x8d"},
        {"UTF-8 CSI clear",
         "\xc2\x9b"
         "2J"},
        {"UTF-8 OSC title",
         "\xc2\x9d"
         "0;OWNED\xc2\x9c"},
        {"UTF-8 NEL", "\xc2\x85"},
        {"bell backspace feed shift", "\x07\x08\x0b\x0c\x0e\x0f\x7f\x18"},
        {"every C1 byte", EveryC1(false)},
        {"every C1 in UTF-8", EveryC1(true)},
    };
    return commands;
}

// Line k: "Lnn ", the command, then "endNN" so that the command's bytes and the text after it
// can be looked for together.
std::string TwoDigits(std::size_t n) { return (n < 10 ? "0" : "") + std::to_string(n); }

std::string Tail(std::size_t k) { return "end" + TwoDigits(k + 1); }

std::string EscapesManual() {
    std::string file;
    for (std::size_t k = 0; k < Commands().size(); ++k) {
        file += "L" + TwoDigits(k + 1) + " " + Commands()[k].Bytes + Tail(k) + "\r\n";
    }
    return file;
}

// Each printable ASCII byte of the line stands in the cell of its position: a command that a
// terminal carried out would have moved, cleared or swallowed them.
std::string AsciiMisplaced(const VtermScreen& screen, const std::vector<std::string>& lines,
                           std::size_t first, int leftColumn) {
    for (std::size_t k = 0; first + k < lines.size() && k < kTextRows; ++k) {
        const std::string& line = lines[first + k];
        for (std::size_t i = static_cast<std::size_t>(leftColumn - 1); i < line.size(); ++i) {
            auto byte = static_cast<unsigned char>(line[i]);
            int column = kTextColumn + static_cast<int>(i) - (leftColumn - 1);
            if (byte < 0x20 || byte > 0x7e || column >= kTextColumn + kTextColumns) continue;
            int row = kTextRow + static_cast<int>(k);
            if (screen.Cell(row, column).Shown() != byte) {
                return "line " + std::to_string(first + k + 1) + ", byte " + std::to_string(i + 1) +
                       " is not at row " + std::to_string(row) + " column " +
                       std::to_string(column);
            }
        }
    }
    return "";
}

// The questions the program asks of an xterm at its start (its cursor style, whether the
// cursor blinks, the wheel's mode, and the device attributes after them): its own, not the
// document's.
constexpr std::string_view kProgramsQuestions = "\x1bP$q q\x1b\\\x1b[?12$p\x1b[?1007$p\x1b[c";

std::string CommandsInStream(std::string_view stream) {
    std::string raw(stream);
    if (auto asked = raw.find(kProgramsQuestions); asked != std::string::npos) {
        raw.erase(asked, kProgramsQuestions.size());
    }
    std::string found;
    for (std::size_t k = 0; k < Commands().size(); ++k) {
        if (raw.find(Commands()[k].Bytes + Tail(k)) != std::string_view::npos) {
            found += std::string(Commands()[k].Name) + "\n";
        }
    }
    // Sequences the program itself never sends under these terminfos.
    const char* kNeverSent[] = {"\x1b]",  "\x1bP",     "\x1b_",      "\x1b[6n",
                                "\x1b[c", "\x1b[200~", "\x1b[201~",  "\033c",
                                "\x1b#8", "\x1b[21t",  "\x1b[?1000h"};
    for (const char* sequence : kNeverSent) {
        if (raw.find(sequence) != std::string_view::npos) {
            found += "sequence ESC" + std::string(sequence + 1) + "\n";
        }
    }
    return found;
}

struct Setting {
    const char* Name;
    const char* Term;
    std::vector<std::string> Locale;
    bool Utf8;
};

class DocumentEscapes : public ::testing::TestWithParam<Setting> {};

TEST_P(DocumentEscapes, ShowAsGlyphsAndNeverReachTheTerminal) {
    const Setting& setting = GetParam();
    Sandbox sandbox;
    std::string manual = EscapesManual();
    sandbox.Write("MANUAL.TXT", manual);
    ProgramRun session(sandbox, ManualOptions(setting.Term, {}, setting.Locale));
    auto lines = ViewerLines(manual, Commands().size());
    auto shown = [&](std::size_t first, int leftColumn) {
        return [&lines, &setting, first, leftColumn](const VtermScreen& s) {
            return FrameShown(s) && AsciiMisplaced(s, lines, first, leftColumn).empty() &&
                   (!setting.Utf8 || WindowDifference(s, lines, first, leftColumn).empty());
        };
    };
    auto problem = [&](std::size_t first, int leftColumn) {
        const VtermScreen& screen = session.Screen();
        return AsciiMisplaced(screen, lines, first, leftColumn) + "\n" +
               (setting.Utf8 ? WindowDifference(screen, lines, first, leftColumn) : "") + "\n" +
               session.Dump();
    };
    EXPECT_TRUE(session.WaitFor(shown(0, 1))) << problem(0, 1);
    // The last page holds the rest of the lines.
    std::size_t lastTop = lines.size() - kTextRows;
    session.Press(Key::PageDown);
    EXPECT_TRUE(session.WaitFor(shown(lastTop, 1))) << problem(lastTop, 1);
    // A search highlights in the window, which is then painted once more; the shift paints
    // every row again from column 6.
    session.Press(Key::Home);
    session.Press(Key::F3);
    ASSERT_TRUE(session.WaitForText(6, 11, " Enter Search Text: ")) << session.Dump();
    session.Type("end07");
    session.Press(Key::Enter);
    for (int i = 0; i < 5; ++i) session.Press(Key::Right);
    EXPECT_TRUE(session.WaitFor(shown(0, 6))) << problem(0, 6);
    EXPECT_EQ(EscapeEndsCleanly(session), "") << session.Dump();

    std::string_view raw = session.RawOutput();
    EXPECT_EQ(CommandsInStream(raw), "");
    EXPECT_EQ(StrayList(raw, StreamRules{setting.Utf8, false}), "");
    EXPECT_EQ(Utf8C1Controls(raw), "");
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, DocumentEscapes,
    ::testing::Values(Setting{"XtermUtf8", "xterm-256color", {"LANG=C.UTF-8"}, true},
                      Setting{"XtermAscii", "xterm-256color", {"LANG=C"}, false},
                      Setting{"LinuxUtf8", "linux", {"LANG=C.UTF-8"}, true}),
    [](const auto& test) { return std::string(test.param.Name); });

}  // namespace
}  // namespace e2e
