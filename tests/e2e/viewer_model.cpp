// The tests' own picture of the viewer's screen, written from the documented layout and the
// code page 437 table, not from the program's routines.
#include "tests/e2e/viewer_model.h"

#include "tests/common/reference_document.h"
#include "tests/e2e/cp437_reference.h"
#include "tests/e2e/screen_checks.h"

namespace e2e {
namespace {

// Compares a terminal screen with expectations rebuilt here and reports differences as text, an
// empty string meaning agreement. Document bytes become tab-expanded lines, the visible columns
// are cut from them as UTF-8, and window and frame checks hold these and the fixed border cells
// against the screen. Checks that cover many cells gather their findings in a local Problems list.
// The two waiting functions join several such reports and poll until the sum is empty. Snapshots
// work without the document: they compare a screen with its own earlier state.
constexpr int kTabWidth = 8;
constexpr int kLastTextRow = kFirstTextRow + kWindowHeight - 1;

// Differences one per line; a screen that is wrong everywhere names its first few cells only.
class Problems {
 public:
    void Add(const std::string& problem) {
        // Counting goes on after storing stops, so that Text can give the full total: with 30
        // problems, 24 lines are kept and "... 30 in all" follows.
        if (count_++ < 24) text_ += problem + "\n";
    }
    std::string Text() const {
        return count_ > 24 ? text_ + "... " + std::to_string(count_) + " in all\n" : text_;
    }

 private:
    std::string text_;
    int count_ = 0;
};

std::string Where(int row, int column) {
    return "row " + std::to_string(row) + " column " + std::to_string(column) + ": ";
}

// The byte indexes the table directly, so a char has to pass through unsigned char first, as in
// ShownPart; a negative value would turn into a huge index.
std::string Glyph(int byte) { return EncodeUtf8(kCp437[static_cast<std::size_t>(byte)]); }

std::string Repeat(int byte, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += Glyph(byte);
    return out;
}

void CheckCell(Problems& problems, const VtermScreen& screen, int row, int column, int byte,
               PcColour colour, int terminalColours) {
    ScreenCell cell = screen.Cell(row, column);
    // Glyph and colour are tested independently, so one bad cell can add two problems.
    if (cell.Shown() != kCp437[static_cast<std::size_t>(byte)]) {
        problems.Add(Where(row, column) + "shows '" + EncodeUtf8(cell.Shown()) + "', expected '" +
                     Glyph(byte) + "'");
    }
    std::string colours = CellColourDifference(cell, colour, terminalColours);
    if (!colours.empty()) problems.Add(Where(row, column) + colours);
}

void CheckText(Problems& problems, const VtermScreen& screen, int row, int column,
               std::string_view text) {
    // A wrong text counts as one problem however many characters differ, while CheckColours adds
    // one for each wrong cell.
    std::string difference = TextDifference(screen, row, column, text);
    if (!difference.empty()) problems.Add(difference);
}

void CheckColours(Problems& problems, const VtermScreen& screen, int row, int left, int right,
                  PcColour colour, int terminalColours) {
    for (int column = left; column <= right; ++column) {
        std::string colours =
            CellColourDifference(screen.Cell(row, column), colour, terminalColours);
        if (!colours.empty()) problems.Add(Where(row, column) + colours);
    }
}

int CountCharacters(std::string_view text) {
    int count = 0;
    // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted. The border glyph
    // 205 takes three bytes but counts once, which keeps the result equal to the number of screen
    // cells.
    for (char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

}  // namespace

// The text is 79 characters long, which is why FrameDifference checks row 25 only up to column 79.
const std::string kKeyHelpLine =
    "       Use Arrow keys, PgUp, PgDn, Home, keys. Escape to end, P to print       ";

// The corner, the search tag in columns 3-13, the name tag in columns 33-46, the corner in 80.
const std::string kTopBorder = Glyph(201) + Glyph(205) + "[F3-Search]" + Repeat(205, 19) +
                               "[ MANUAL.TXT ]" + Repeat(205, 33) + Glyph(187);

std::vector<std::string> ReadDocumentLines(std::string_view bytes) {
    std::vector<std::string> lines = testing_support::ReferenceTexts(bytes);
    // Tabs are expanded after splitting, one line at a time, so the stops count from the start of
    // each line.
    for (std::string& line : lines) line = testing_support::ReferenceExpand(line, kTabWidth);
    return lines;
}

std::string ShownPart(const std::string& line, int leftColumn, int width) {
    std::string shown;
    for (int i = 0; i < width; ++i) {
        // Columns count from 1 and the string from 0: with leftColumn 5, the first cell shows
        // line[4]. One byte fills one cell, so tabs must already be expanded.
        std::size_t at = static_cast<std::size_t>(leftColumn - 1 + i);
        shown += at < line.size() ? Glyph(static_cast<unsigned char>(line[at])) : " ";
    }
    return shown;
}

std::string WindowDifference(const VtermScreen& screen, const std::vector<std::string>& lines,
                             int topLine, int leftColumn) {
    Problems problems;
    for (int row = 0; row < kWindowHeight; ++row) {
        std::size_t index = static_cast<std::size_t>(topLine - 1 + row);
        // A row past the last line is compared with an empty line, hence with 78 blanks, so text
        // left standing below the document's end is reported.
        std::string line = index < lines.size() ? lines[index] : std::string();
        std::string expected = ShownPart(line, leftColumn);
        std::string shown = screen.Text(kFirstTextRow + row, kFirstTextColumn, kWindowWidth);
        if (shown != expected) {
            // The report counts rows within the window: its row 1 is screen row 2.
            problems.Add("window row " + std::to_string(row + 1) + " (line " +
                         std::to_string(topLine + row) + ", from column " +
                         std::to_string(leftColumn) + ")\n  shows    [" + shown +
                         "]\n  expected [" + expected + "]");
        }
    }
    return problems.Text();
}

std::string FrameDifference(const VtermScreen& screen, int verticalThumb, int horizontalThumb,
                            int terminalColours) {
    Problems problems;
    CheckText(problems, screen, 1, 1, kTopBorder);
    CheckColours(problems, screen, 1, 1, 80, kWindowColour, terminalColours);
    for (int row = kFirstTextRow; row <= kLastTextRow; ++row) {
        CheckCell(problems, screen, row, 1, 186, kWindowColour, terminalColours);
        // Later tests override earlier ones, the diamond last. The arrows stand on rows 2 and 23,
        // so offsets 0 to 19 put the diamond on rows 3 to 22; offset 20 would expect it in place
        // of the lower arrow.
        int bar = 177;
        if (row == kFirstTextRow) bar = 24;
        if (row == kLastTextRow) bar = 25;
        if (row == kFirstTextRow + 1 + verticalThumb) bar = 4;
        CheckCell(problems, screen, row, kRightBarColumn, bar, kBarColour, terminalColours);
    }
    CheckCell(problems, screen, kBottomBarRow, 1, 200, kWindowColour, terminalColours);
    CheckCell(problems, screen, kBottomBarRow, 2, 27, kBarColour, terminalColours);
    for (int column = 3; column <= 78; ++column) {
        // Offsets 0 to 75 fall on columns 3 to 78, between the arrows in 2 and 79. An offset
        // outside that range makes the loop expect no diamond at all.
        int bar = column == 3 + horizontalThumb ? 4 : 177;
        CheckCell(problems, screen, kBottomBarRow, column, bar, kBarColour, terminalColours);
    }
    CheckCell(problems, screen, kBottomBarRow, 79, 26, kBarColour, terminalColours);
    CheckCell(problems, screen, kBottomBarRow, 80, 188, kWindowColour, terminalColours);
    CheckText(problems, screen, 25, 1, kKeyHelpLine);
    CheckColours(problems, screen, 25, 1, 79, kWindowColour, terminalColours);
    return problems.Text();
}

std::string WaitForView(ProgramRun& session, const std::vector<std::string>& lines, View view) {
    // Only "linux" is treated as an 8-colour terminal; every other name is held to 256 colours,
    // here and in WaitForMatch.
    int colours = session.Options().Term == "linux" ? 8 : 256;
    auto differences = [&](const VtermScreen& screen) {
        return WindowDifference(screen, lines, view.Top, view.Left) +
               FrameDifference(screen, view.VThumb, view.HThumb, colours) +
               RegionColourDifference(screen, kFirstTextRow, kFirstTextColumn, kLastTextRow,
                                      kFirstTextColumn + kWindowWidth - 1, kWindowColour, colours);
    };
    if (session.WaitFor([&](const VtermScreen& s) { return differences(s).empty(); })) return "";
    // The comparison runs once more after the wait has failed, so the report describes the screen
    // as it stands then, not as it was at some earlier poll.
    return differences(session.Screen()) + session.Dump();
}

std::string WaitForMatch(ProgramRun& session, const std::vector<std::string>& lines, View view,
                         int row, int column, int length) {
    int colours = session.Options().Term == "linux" ? 8 : 256;
    auto difference = [&](const VtermScreen& s) {
        // The window's colour is not checked as a whole here, because the highlight breaks it;
        // only the highlighted cells are. A match at column 10 of length 5 covers columns 10 to
        // 14.
        return WindowDifference(s, lines, view.Top, view.Left) +
               FrameDifference(s, view.VThumb, view.HThumb, colours) +
               RegionColourDifference(s, row, column, row, column + length - 1, kBoxColour,
                                      colours);
    };
    if (session.WaitFor([&](const VtermScreen& s) { return difference(s).empty(); })) return "";
    return difference(session.Screen()) + session.Dump();
}

std::string CellColourDifference(const ScreenCell& cell, PcColour colour, int terminalColours) {
    if (cell.Shown() == U' ') {
        // PC and terminal palettes order their colours differently, so the PC number is translated
        // before it is compared.
        TermColour background{false, TerminalIndexOfPcColour(colour.Background)};
        if (cell.Background == background) return "";
        return "blank on " + cell.Background.Describe() + ", expected on " + background.Describe();
    }
    return ColourMismatch(cell, colour.Foreground, colour.Background, terminalColours);
}

std::string RegionColourDifference(const VtermScreen& screen, int top, int left, int bottom,
                                   int right, PcColour colour, int terminalColours) {
    Problems problems;
    for (int row = top; row <= bottom; ++row) {
        CheckColours(problems, screen, row, left, right, colour, terminalColours);
    }
    return problems.Text();
}

std::string TextDifference(const VtermScreen& screen, int row, int column, std::string_view text) {
    // The width to read is counted in characters, not bytes; a byte count would read too many
    // cells as soon as the text holds a border glyph.
    std::string shown = screen.Text(row, column, CountCharacters(text));
    if (shown == text) return "";
    return Where(row, column) + "shows [" + shown + "], expected [" + std::string(text) + "]";
}

std::vector<ShownCell> Snapshot(const VtermScreen& screen) {
    std::vector<ShownCell> cells;
    // Cells are stored row by row, an order that CellOf and SnapshotDifference rely on to turn
    // positions into indexes and back.
    for (int row = 1; row <= screen.Rows(); ++row) {
        for (int column = 1; column <= screen.Columns(); ++column) {
            ScreenCell cell = screen.Cell(row, column);
            cells.push_back({cell.Shown(), cell.Foreground, cell.Background, cell.Bold});
        }
    }
    return cells;
}

const ShownCell& CellOf(const std::vector<ShownCell>& snapshot, int row, int column) {
    // Row 2, column 1 is index 80, so the snapshot must come from a screen 80 columns wide. An
    // index past the end throws, and the returned reference lives only as long as the snapshot.
    return snapshot.at(static_cast<std::size_t>((row - 1) * 80 + column - 1));
}

std::string SnapshotDifference(const VtermScreen& screen, const std::vector<ShownCell>& before,
                               const std::function<bool(int, int)>& skip) {
    Problems problems;
    std::vector<ShownCell> now = Snapshot(screen);
    // If the two snapshots differ in size, only the cells up to the shorter one's end are
    // compared.
    for (std::size_t i = 0; i < now.size() && i < before.size(); ++i) {
        const ShownCell& a = before[i];
        const ShownCell& b = now[i];
        // An empty function tests false, so the default skip leaves no cell out; calling it
        // without that test would throw.
        if (skip && skip(static_cast<int>(i) / 80 + 1, static_cast<int>(i) % 80 + 1)) continue;
        // A blank's foreground cannot be seen.
        bool same = a.Char == b.Char && a.Background == b.Background &&
                    (a.Char == U' ' || (a.Foreground == b.Foreground && a.Bold == b.Bold));
        if (!same) {
            int row = static_cast<int>(i) / screen.Columns() + 1;
            int column = static_cast<int>(i) % screen.Columns() + 1;
            problems.Add(Where(row, column) + "was '" + EncodeUtf8(a.Char) + "' on " +
                         a.Background.Describe() + ", now '" + EncodeUtf8(b.Char) + "' fg " +
                         b.Foreground.Describe() + " on " + b.Background.Describe());
        }
    }
    return problems.Text();
}

}  // namespace e2e
