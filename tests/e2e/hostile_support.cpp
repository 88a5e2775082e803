// References for document bytes, error screens, the job-control shell and raw-output checks.
#include "tests/e2e/hostile_support.h"

#include <signal.h>
#include <sys/stat.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/common/reference_document.h"
#include "tests/common/reference_printout.h"
#include "tests/e2e/cp437_reference.h"
#include "tests/e2e/screen_checks.h"

namespace e2e {
namespace {

// The blanks that pad an entry are part of the reference: ErrorScreenShown compares as many cells
// as the entry has bytes, so trimming one would stop the check from seeing text left over at its
// end.
constexpr std::array<std::string_view, 4> kMemoryLines = {
    "Sorry, I can't find enough memory to display the   ",
    "manual.  Please exit this program and run MANUAL.EXE",
    "to see the manual for this application.",
    "               PRESS ANY KEY TO END                  ",
};
constexpr std::array<std::string_view, 4> kMissingManualLines = {
    "Sorry, I can't find the file MANUAL.TXT.  This file ",
    "must be available in this directory.  Please copy    ",
    "the file MANUAL.TXT to this directory or reinstall. ",
    "               PRESS ANY KEY TO END                  ",
};
constexpr std::array<std::string_view, 4> kGeneralLines = {
    "Sorry, an error has occurred while attempting to     ",
    "to run the program MANUAL.EXE.  Please attempt to  ",
    "to run this program after quitting QUILLON PARLOR SET",
    "               PRESS ANY KEY TO END                  ",
};
// Paired by index with the four entries of each message table; row 13 lies between the message and
// the key prompt and is not compared.
constexpr std::array<int, 4> kErrorRows = {10, 11, 12, 14};
constexpr int kErrorColumn = 12;

const std::array<std::string_view, 4>& LinesOf(ErrorLines which) {
    switch (which) {
        case ErrorLines::Memory:
            return kMemoryLines;
        case ErrorLines::MissingManual:
            return kMissingManualLines;
        case ErrorLines::General:
            break;
    }
    return kGeneralLines;
}

// A file that cannot be opened gives an empty string, not an error. The /proc readers below rely
// on this to report a process that has gone.
std::string ReadWhole(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

std::string NumberedLine(int k) {
    // The text is 33 characters while k has at most five digits, so the buffer has room to spare.
    char line[48];
    std::snprintf(line, sizeof line, "Line %05d of the hostile corpus.", k);
    return line;
}

std::string NumberedDocument(int count, std::string_view lineEnd) {
    std::string document;
    for (int k = 1; k <= count; ++k) {
        document += NumberedLine(k);
        document += lineEnd;
    }
    return document;
}

std::vector<std::string> ViewerLines(std::string_view bytes, std::size_t count) {
    return testing_support::ReferenceTexts(bytes, count);
}

std::vector<std::string> PrintLines(std::string_view bytes) {
    return testing_support::ReferencePrintLines(bytes);
}

std::string PrintedStart(std::string_view bytes) {
    return testing_support::PrintoutOfFile(bytes).UpToLine(testing_support::kPrintedTextLines);
}

std::string Glyphs(std::string_view bytes) {
    std::string text;
    for (char c : bytes) {
        // Where char is signed, byte 0x80 would otherwise index the table at -128.
        auto byte = static_cast<unsigned char>(c);
        text += byte == 0 ? std::string(" ") : EncodeUtf8(kCp437[byte]);
    }
    return text;
}

// leftColumn counts from 1. For a line of 50 bytes and leftColumn 11, bytes 10 to 49 fill the
// first 40 cells and the other 38 stay blank.
std::string WindowRow(std::string_view line, int leftColumn) {
    std::string shown(kTextColumns, ' ');
    auto from = static_cast<std::size_t>(leftColumn - 1);
    // substr throws for a start beyond the end of the line; a line scrolled wholly out of the
    // window is a blank row instead.
    if (from < line.size()) {
        std::string_view part = line.substr(from, kTextColumns);
        shown.replace(0, part.size(), part);
    }
    // Converted only after cutting and padding: here one byte is one cell, while a glyph in UTF-8
    // may take several bytes.
    return Glyphs(shown);
}

std::string WindowDifference(const VtermScreen& screen, const std::vector<std::string>& lines,
                             std::size_t first, int leftColumn) {
    for (int row = 1; row <= kTextRows; ++row) {
        // With first = 100, window row 22 is compared with lines[121] and read from screen row 23.
        std::size_t index = first + static_cast<std::size_t>(row - 1);
        std::string expected = WindowRow(index < lines.size() ? lines[index] : "", leftColumn);
        std::string shown = screen.Text(kTextRow + row - 1, kTextColumn, kTextColumns);
        if (shown != expected) {
            return "window row " + std::to_string(row) + " shows [" + shown + "], expected [" +
                   expected + "]";
        }
    }
    return "";
}

bool FrameShown(const VtermScreen& screen) {
    // The corners are double lines in UTF-8 and the line-drawing set's single ones elsewhere.
    auto corner = [&](int row, int column) { return screen.Cell(row, column).Shown() > 0x2500; };
    // A position off the screen reads as a blank, which is below 0x2500, so a terminal smaller
    // than 80 by 25 gives false.
    return corner(1, 1) && corner(24, 1) && corner(24, 80) &&
           screen.Text(1, 3, 11) == "[F3-Search]" && screen.Text(1, 33, 14) == "[ MANUAL.TXT ]" &&
           screen.Text(25, 8, 13) == "Use Arrow key";
}

// Looks at the screen as it stands and does not wait, so the output must have been fed to it
// before.
bool ErrorScreenShown(const VtermScreen& screen, ErrorLines which) {
    const auto& lines = LinesOf(which);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        auto length = static_cast<int>(lines[i].size());
        if (screen.Text(kErrorRows[i], kErrorColumn, length) != lines[i]) return false;
    }
    return true;
}

std::string_view ErrorLinesName(ErrorLines which) {
    switch (which) {
        case ErrorLines::Memory:
            return "the memory lines";
        case ErrorLines::MissingManual:
            return "the missing-manual lines";
        case ErrorLines::General:
            break;
    }
    return "the general lines";
}

std::string StrayList(std::string_view raw, StreamRules rules) {
    std::string list;
    for (const auto& stray : StrayBytes(raw, rules)) list += stray + "\n";
    return list;
}

std::string Utf8C1Controls(std::string_view raw) {
    std::string found;
    // Written as at + 1 < size because size - 1 would wrap round for an empty stream.
    for (std::size_t at = 0; at + 1 < raw.size(); ++at) {
        auto lead = static_cast<unsigned char>(raw[at]);
        auto next = static_cast<unsigned char>(raw[at + 1]);
        // U+0080 to U+009F are encoded as C2 followed by the code point's own value, so next can
        // be printed as it is: C2 9B at offset 5 gives "U+009B at offset 5".
        if (lead == 0xC2 && next >= 0x80 && next <= 0x9F) {
            char spot[48];
            std::snprintf(spot, sizeof spot, "U+%04X at offset %zu\n", next, at);
            found += spot;
        }
    }
    return found;
}

std::vector<std::string> JobControlShell() {
    // A status of 147 to 150 is 128 + SIGSTOP, SIGTSTP, SIGTTIN or SIGTTOU: the job has
    // stopped. The shell's own status is the program's in the end, 128 + n when signal n
    // killed it (the program itself exits 0).
    constexpr const char* kScript =
        "set -m; \"$@\"; status=$?; "
        "while [ $status -ge 147 ] && [ $status -le 150 ]; do read answer; fg; status=$?; done; "
        "exit $status";
    // The last "sh" becomes $0 of the script, so that "$@" holds exactly the command appended
    // after it.
    return {"/bin/sh", "-c", kScript, "sh"};
}

// The session's own child is now the shell; the program's pid comes from ChildOf once the shell
// has started it.
SessionOptions UnderJobControl(SessionOptions options) {
    std::vector<std::string> command = JobControlShell();
    command.insert(command.end(), options.Command.begin(), options.Command.end());
    options.Command = std::move(command);
    return options;
}

std::optional<pid_t> ChildOf(pid_t parent) {
    std::string id = std::to_string(parent);
    // The kernel lists the child pids separated by blanks. The list is empty before the first
    // child starts, so a caller may have to ask again.
    std::istringstream children(ReadWhole("/proc/" + id + "/task/" + id + "/children"));
    long pid = 0;
    if (children >> pid) return static_cast<pid_t>(pid);
    return std::nullopt;
}

char ProcessState(pid_t pid) {
    // The state follows the command name in parentheses, which may itself hold blanks.
    std::string stat = ReadWhole("/proc/" + std::to_string(pid) + "/stat");
    // The last parenthesis counts, since the name may hold one too: in "42 (a) b) S 1" it is at
    // index 8, and the state is two further on, at 10.
    std::size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() ? stat[close + 2] : '\0';
}

std::optional<long long> BytesRead(pid_t pid) {
    std::istringstream io(ReadWhole("/proc/" + std::to_string(pid) + "/io"));
    std::string name;
    long long value = 0;
    // The name is read up to the blank, colon included, hence the comparison with "rchar:".
    while (io >> name >> value) {
        if (name == "rchar:") return value;
    }
    return std::nullopt;
}

void InstallLp(const Sandbox& sandbox, std::string_view script) {
    std::filesystem::path lp = sandbox.BinDirectory() / "lp";
    std::filesystem::path incoming = sandbox.BinDirectory() / ".lp-incoming";
    {
        // The inner block closes the file before the rename, so the script is complete, and no
        // longer open for writing, when it becomes lp.
        std::ofstream out(incoming, std::ios::binary);
        out << script;
    }
    ::chmod(incoming.c_str(), 0755);
    // A rename within one directory replaces lp in a single step: a program starting it meets the
    // old script or the new one, never a part.
    std::filesystem::rename(incoming, lp);
}

std::string EscapeEndsCleanly(ProgramRun& session) {
    session.Press(Key::Escape);
    // WaitExit also reads the child's last output, which the terminal check below needs to have on
    // the screen.
    auto exit = session.WaitExit();
    if (!exit) return "the program did not end on Escape";
    if (!exit->Exited || exit->Code != 0) return "the program ended with " + exit->Describe();
    return TerminalNotGivenBack(session);
}

// Sends no signal itself; the caller does that first. It suits a program started directly: the
// job-control shell turns a death by signal into an exit status of 128 + n, which would be
// reported here as a mismatch.
std::string DiedOfAndGaveBack(ProgramRun& session, int signal) {
    auto exit = session.WaitExit();
    if (!exit) return "the program did not end";
    if (!exit->Signalled || exit->Signal != signal) {
        return "expected death by " + std::string(strsignal(signal)) + ", got " + exit->Describe();
    }
    return TerminalNotGivenBack(session);
}

}  // namespace e2e
