// The command line: its arguments read into what they ask for, and the ways out that end the
// program before the viewer starts.
#include "shell/command_line.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "console/quoted_name.h"

namespace shell {
namespace {

constexpr const char* kProgram = "manual";

CommandLine Misuse(std::string problem) {
    CommandLine line;
    line.Action = CommandAction::Misuse;
    line.Problem = std::move(problem);
    return line;
}

bool IsOption(std::string_view argument) { return argument.size() > 1 && argument[0] == '-'; }

// Writes the text and makes sure it has left the program: a full disk or a closed output must
// not end in a status that says all went well.
bool WriteAll(std::FILE* stream, std::string_view text) {
    return std::fwrite(text.data(), 1, text.size(), stream) == text.size() &&
           std::fflush(stream) == 0 && !std::ferror(stream);
}

int WriteOrComplain(std::FILE* out, std::FILE* err, std::string_view text) {
    if (WriteAll(out, text)) return 0;
    int error = errno;
    std::fprintf(err, "%s: write error: %s\n", kProgram, std::strerror(error));
    return kExitFailure;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string_view>& arguments) {
    std::vector<std::string_view> operands;
    bool optionsEnded = false;
    for (std::string_view argument : arguments) {
        if (optionsEnded || !IsOption(argument)) {
            operands.push_back(argument);
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "--help" || argument == "-h") {
            return {CommandAction::Help, std::nullopt, ""};
        } else if (argument == "--version") {
            return {CommandAction::Version, std::nullopt, ""};
        } else {
            return Misuse("unrecognized option " + QuotedName(argument));
        }
    }
    if (operands.size() > 1) return Misuse("extra operand " + QuotedName(operands[1]));
    CommandLine line;
    if (!operands.empty()) line.Directory = std::string(operands[0]);
    return line;
}

std::string UsageText() {
    return "Usage: manual [DIRECTORY]\n"
           "Shows the QUILLON PARLOR SET manual, MANUAL.TXT, full screen: scroll it, search it,\n"
           "and print it or the order form, ORDERFRM.TXT.\n"
           "\n"
           "Both files are read from DIRECTORY, or from the current directory without it,\n"
           "whatever the case of their names.\n"
           "\n"
           "Keys:\n"
           "  Up, Down, PgUp, PgDn  scroll by a line or by a page\n"
           "  Home, End             the first or the last page\n"
           "  Left, Right           shift the text sideways (Ctrl+Left: back to column 1)\n"
           "  F3                    search, in any case of letters; F3 and Enter: the next one\n"
           "  P                     print the manual or the order form\n"
           "  Escape                end\n"
           "\n"
           "Options:\n"
           "  -h, --help     show this help and end\n"
           "      --version  show the version and end\n"
           "\n"
           "More in manual(1).\n";
}

std::string VersionText() { return std::string(kProgram) + " " + MANUAL_VERSION + "\n"; }

std::string QuotedName(std::string_view name) { return console::QuotedName(name); }

std::optional<int> CarryOutCommandLine(const CommandLine& line, std::FILE* out, std::FILE* err) {
    switch (line.Action) {
        case CommandAction::Help:
            return WriteOrComplain(out, err, UsageText());
        case CommandAction::Version:
            return WriteOrComplain(out, err, VersionText());
        case CommandAction::Misuse:
            std::fprintf(err, "%s: %s\nTry '%s --help'.\n", kProgram, line.Problem.c_str(),
                         kProgram);
            return kExitMisuse;
        case CommandAction::Run:
            break;
    }
    if (line.Directory && ::chdir(line.Directory->c_str()) != 0) {
        int error = errno;
        std::fprintf(err, "%s: cannot enter the directory %s: %s\n", kProgram,
                     QuotedName(*line.Directory).c_str(), std::strerror(error));
        return kExitFailure;
    }
    return std::nullopt;
}

}  // namespace shell
