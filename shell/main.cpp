// The program's entry: reads the command line, then takes over the terminal and runs the
// program shell on it.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "console/terminal.h"
#include "shell/command_line.h"
#include "shell/program_shell.h"

int main(int argc, char** argv) {
    std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    // Usage, version, complaints and the directory come first: the terminal is not touched
    // when the program ends here.
    if (auto status =
            shell::CarryOutCommandLine(shell::ParseCommandLine(arguments), stdout, stderr)) {
        return *status;
    }
    std::string whyNot;
    auto terminal = console::OpenTerminal(whyNot);
    if (!terminal) {
        std::fprintf(stderr, "manual: %s\n", whyNot.c_str());
        return shell::kExitFailure;
    }
    try {
        shell::ProgramStart();
    } catch (const console::TerminalLost&) {
        // Nobody is left to see a screen; the terminal is given back as far as it can be.
    }
    // The prints that failed are named once the terminal is the shell's again.
    std::vector<std::string> failures = terminal->PrintFailures();
    terminal.reset();
    for (const std::string& failure : failures)
        std::fprintf(stderr, "manual: %s\n", failure.c_str());
    return 0;
}
