// The program's command line: `manual [DIRECTORY]`, with --help (-h) and --version. It is read
// and carried out before the terminal is taken over, so that a usage text, a version or a
// complaint reaches a shell or a script as plain lines, with or without a terminal.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

// Exit statuses of the command line's own ways out.
inline constexpr int kExitFailure = 1;  // the directory cannot be entered, output lost
inline constexpr int kExitMisuse = 2;   // an unknown option or a second operand

enum class CommandAction { Run, Help, Version, Misuse };

struct CommandLine {
    CommandAction Action = CommandAction::Run;
    // Run: the directory that holds MANUAL.TXT and ORDERFRM.TXT; empty for the current one.
    std::optional<std::string> Directory;
    // Misuse: what is wrong, in one line without the program's name, its names quoted.
    std::string Problem;
};

// Reads the arguments that follow the program's name with getopt_long, as GNU programs do:
// options count wherever they stand and the first of --help, --version or a refused option
// decides; long options may be abbreviated (--vers); "--" makes every later argument an
// operand, and "-" alone is an operand. A refusal is worded as getopt words it.
CommandLine ParseCommandLine(const std::vector<std::string_view>& arguments);

std::string UsageText();
std::string VersionText();

// Carries out what the command line asks before the viewer starts: writes the usage text or
// the version to `out`, or a complaint to `err`, or enters the directory. Returns the exit
// status when the program ends here, nothing when the viewer is to start.
std::optional<int> CarryOutCommandLine(const CommandLine& line, std::FILE* out, std::FILE* err);

}  // namespace shell
