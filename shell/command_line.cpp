// The command line: its arguments read into what they ask for, and the ways out that end the
// program before the viewer starts.
#include "shell/command_line.h"

#include <getopt.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "console/quoted_name.h"

namespace shell {
namespace {

constexpr const char* kProgram = "manual";

// Only builds the result; the message is printed later, by CarryOutCommandLine.
CommandLine Misuse(std::string problem) {
    CommandLine line;
    line.Action = CommandAction::Misuse;
    line.Problem = std::move(problem);
    return line;
}

// Writes the text and makes sure it has left the program: a full disk or a closed output must
// not end in a status that says all went well.
bool WriteAll(std::FILE* stream, std::string_view text) {
    // A successful fwrite may only have filled the stream's buffer, so fflush has to follow before
    // success is known. The ferror test also catches an error left by an earlier write to the
    // stream.
    return std::fwrite(text.data(), 1, text.size(), stream) == text.size() &&
           std::fflush(stream) == 0 && !std::ferror(stream);
}

int WriteOrComplain(std::FILE* out, std::FILE* err, std::string_view text) {
    if (WriteAll(out, text)) return 0;
    int error = errno;
    std::fprintf(err, "%s: write error: %s\n", kProgram, std::strerror(error));
    return kExitFailure;
}

// The long options, in getopt_long's table; --version has no short form, so its value is
// no character.
constexpr int kVersionValue = 256;
constexpr option kLongOptions[] = {
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, kVersionValue},
    {nullptr, 0, nullptr, 0},
};

// What getopt_long would say about the option it refused, in its own words: `optionValue` is
// its optopt, and `lastWord` the word it stepped past. It is told to say nothing itself: it
// would write the word to the terminal as it is, escape sequences and all, where these words
// show it quoted.
std::string Refusal(int optionValue, std::string_view lastWord) {
    // An unknown long option, or one whose abbreviation is no option's.
    if (optionValue == 0) return "unrecognized option " + console::QuotedName(lastWord);
    // A long option given an argument (-h never refuses one, it takes none).
    for (const option& known : kLongOptions) {
        if (known.name != nullptr && known.val == optionValue) {
            return "option " + console::QuotedName(std::string("--") + known.name) +
                   " doesn't allow an argument";
        }
    }
    return "invalid option -- " +
           console::QuotedName(std::string(1, static_cast<char>(optionValue)));
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string_view>& arguments) {
    // getopt_long permutes and reads a writable argv of its own, with the program's name first.
    std::vector<std::string> words{kProgram};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const int argc = static_cast<int>(words.size());

    // optind 0 starts getopt afresh (its state is the process's), so the command line can be
    // read more than once. Options after an operand count too, as in every GNU program.
    optind = 0;
    opterr = 0;
    for (;;) {
        const int result = getopt_long(argc, argv.data(), "h", kLongOptions, nullptr);
        if (result == -1) break;
        if (result == 'h') return {CommandAction::Help, std::nullopt, ""};
        if (result == kVersionValue) return {CommandAction::Version, std::nullopt, ""};
        return Misuse(Refusal(optopt, argv[static_cast<std::size_t>(optind - 1)]));
    }
    std::vector<std::string_view> operands;
    for (int k = optind; k < argc; ++k) operands.emplace_back(argv[static_cast<std::size_t>(k)]);
    if (operands.size() > 1) return Misuse("extra operand " + console::QuotedName(operands[1]));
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
           "  Ctrl+L                paint the whole screen again\n"
           "\n"
           "Options:\n"
           "  -h, --help     show this help and end\n"
           "      --version  show the version and end\n"
           "\n"
           "More in manual(1).\n";
}

// As GNU programs give it: the name and version on the first line (the version after its last
// blank), then the copyright, the licence and the warranty.
std::string VersionText() {
    return std::string(kProgram) + " " + MANUAL_VERSION +
           "\n"
           "Copyright (C) 2026 the manual developers\n"
           "License: MIT <https://opensource.org/licenses/MIT>\n"
           "This is free software: you are free to change and redistribute it.\n"
           "There is NO WARRANTY, to the extent permitted by law.\n";
}

std::optional<int> CarryOutCommandLine(const CommandLine& line, std::FILE* out, std::FILE* err) {
    switch (line.Action) {
        case CommandAction::Help:
            return WriteOrComplain(out, err, UsageText());
        case CommandAction::Version:
            return WriteOrComplain(out, err, VersionText());
        case CommandAction::Misuse:
            std::fprintf(err, "%s: %s\nTry '%s --help' for more information.\n", kProgram,
                         line.Problem.c_str(), kProgram);
            return kExitMisuse;
        case CommandAction::Run:
            break;
    }
    if (line.Directory && ::chdir(line.Directory->c_str()) != 0) {
        int error = errno;
        std::fprintf(err, "%s: cannot enter the directory %s: %s\n", kProgram,
                     console::QuotedName(*line.Directory).c_str(), std::strerror(error));
        return kExitFailure;
    }
    return std::nullopt;
}

}  // namespace shell
