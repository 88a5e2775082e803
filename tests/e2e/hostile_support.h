// What the scenarios with hostile documents, signals and lost terminals share: references of
// how a document's bytes split into lines and show on the screen (written from the file format,
// not taken from the program), the texts of the error screens, a job-control shell to run the
// program under, and checks on the raw output.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/e2e/program_run.h"
#include "tests/e2e/raw_stream.h"

namespace e2e {

// The viewer's window: its frame fills rows 1 to 24; window row r is screen row kTextRow + r - 1
// from column kTextColumn, kTextColumns cells wide.
constexpr int kTextRow = 2;
constexpr int kTextColumn = 2;
constexpr int kTextRows = 22;
constexpr int kTextColumns = 78;

// "Line 00042 of the hostile corpus." and a document of such lines, each with the given end.
std::string NumberedLine(int k);
std::string NumberedDocument(int count, std::string_view lineEnd = "\r\n");

// The document's lines as the viewer reads them (tests/common's reference reading): a line
// ends at CR LF, a lone CR or an LF. Up to `count` lines.
std::vector<std::string> ViewerLines(std::string_view bytes, std::size_t count);
// The lines as a sequential text file gives them to the print job: a line ends the same way,
// and Ctrl-Z ends the text.
std::vector<std::string> PrintLines(std::string_view bytes);

// The start of the print job for a file, its first page without the page number: the four lines
// of the top margin, then up to 58 of its lines (tests/common's reference printout).
std::string PrintedStart(std::string_view bytes);

// Bytes as their code page 437 glyphs in UTF-8; NUL shows as a blank.
std::string Glyphs(std::string_view bytes);
// What a window row shows of a line (no tabs in it): kTextColumns cells from leftColumn on.
std::string WindowRow(std::string_view line, int leftColumn = 1);
// The first difference between the window and the lines from `first` on (an empty string
// where the window runs past them), or "" when the window shows them exactly.
std::string WindowDifference(const VtermScreen& screen, const std::vector<std::string>& lines,
                             std::size_t first = 0, int leftColumn = 1);
// The frame's corners and title and the key-help line are on the screen.
bool FrameShown(const VtermScreen& screen);

// The three message lines of the start-up error screen (rows 10 to 12, column 12) and the
// line asking for a key (row 14).
enum class ErrorLines { Memory, MissingManual, General };
bool ErrorScreenShown(const VtermScreen& screen, ErrorLines which);
std::string_view ErrorLinesName(ErrorLines which);

// The stray bytes of a raw output stream, one per line ("" when there are none).
std::string StrayList(std::string_view raw, StreamRules rules);
// Where C1 control characters (U+0080 to U+009F) stand in the stream as UTF-8 pairs; a UTF-8
// terminal may take them for the 8-bit forms of ESC sequences.
std::string Utf8C1Controls(std::string_view raw);

// Runs the program under a job-control shell, as a user's shell runs it: the program is the
// shell's foreground job in a process group of its own, so that a stop really stops it. When it
// stops, the shell takes the terminal and waits for a line (Enter stands for `fg`), then puts the
// program in the foreground again and continues it.
SessionOptions UnderJobControl(SessionOptions options);
// The same shell as a prefix for a command line.
std::vector<std::string> JobControlShell();
// The first child of a process (the program under the job-control shell, lp under the
// program), once it has been started.
std::optional<pid_t> ChildOf(pid_t parent);
// A process's state letter as /proc shows it: R running, S sleeping, T stopped, and so on;
// 0 when there is no such process.
char ProcessState(pid_t pid);

// The bytes a living process has read so far, through any descriptor (rchar in /proc).
std::optional<long long> BytesRead(pid_t pid);

// Replaces the sandbox's stand-in lp by a script of our own.
void InstallLp(const Sandbox& sandbox, std::string_view script);

// The run as the user leaves it: Escape ends the program with status 0 and the terminal is
// given back; "" when all that holds.
std::string EscapeEndsCleanly(ProgramRun& session);
// Waits until the program has died of the signal and checks the terminal was given back.
std::string DiedOfAndGaveBack(ProgramRun& session, int signal);

}  // namespace e2e
