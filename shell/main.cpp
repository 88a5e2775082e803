// The program's entry: takes over the terminal and runs the program shell on it.
#include <cstdio>
#include <string>

#include "console/terminal.h"
#include "shell/program_shell.h"

int main() {
    std::string whyNot;
    auto terminal = console::OpenTerminal(whyNot);
    if (!terminal) {
        std::fprintf(stderr, "manual: %s\n", whyNot.c_str());
        return 1;
    }
    try {
        shell::ProgramStart();
    } catch (const console::TerminalLost&) {
        // Nobody is left to see a screen; the terminal is given back as far as it can be.
    }
    return 0;
}
