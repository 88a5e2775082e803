// Colour and terminal-state comparisons.
#include "tests/e2e/screen_checks.h"

#include <array>
#include <cstring>

namespace e2e {

int TerminalIndexOfPcColour(int pcColour) {
    // Swaps bits 0 and 2 of the index: PC 3 (binary 011) becomes 6 (110), while 0, 2, 5 and 7 stay
    // as they are.
    constexpr std::array<int, 8> kTerminalIndex = {0, 4, 2, 6, 1, 5, 3, 7};
    // The mask drops the brightness bit, so 12 is looked up as 4 and gives 1; callers add
    // brightness themselves.
    return kTerminalIndex[static_cast<std::size_t>(pcColour & 7)];
}

std::string ColourMismatch(const ScreenCell& cell, int pcForeground, int pcBackground,
                           int terminalColours) {
    bool bright = pcForeground >= 8;
    TermColour foreground{false, TerminalIndexOfPcColour(pcForeground)};
    bool bold = false;
    // PC 12 becomes 1 + 8 = 9 here; with 8 colours it stays 1 and must be bold instead.
    if (bright && terminalColours >= 16) foreground.Index += 8;
    if (bright && terminalColours < 16) bold = true;
    TermColour background{false, TerminalIndexOfPcColour(pcBackground)};
    // Bold has to match both ways: a bold cell fails when a plain colour is expected, even if both
    // colours agree.
    if (cell.Foreground == foreground && cell.Background == background && cell.Bold == bold) {
        return "";
    }
    return "shows fg " + cell.Foreground.Describe() + " bg " + cell.Background.Describe() +
           (cell.Bold ? " bold" : "") + ", expected fg " + foreground.Describe() + " bg " +
           background.Describe() + (bold ? " bold" : "");
}

std::string ModesDifference(const termios& before, const termios& after) {
    std::string difference;
    auto field = [&](const char* name, unsigned long a, unsigned long b) {
        if (a != b) {
            difference +=
                std::string(name) + " " + std::to_string(a) + " -> " + std::to_string(b) + "; ";
        }
    };
    field("iflag", before.c_iflag, after.c_iflag);
    field("oflag", before.c_oflag, after.c_oflag);
    field("cflag", before.c_cflag, after.c_cflag);
    field("lflag", before.c_lflag, after.c_lflag);
    // Speeds are read through the accessors, as termios does not promise where it stores them.
    field("ispeed", cfgetispeed(&before), cfgetispeed(&after));
    field("ospeed", cfgetospeed(&before), cfgetospeed(&after));
    for (std::size_t i = 0; i < NCCS; ++i) {
        std::string name = "c_cc[" + std::to_string(i) + "]";
        field(name.c_str(), before.c_cc[i], after.c_cc[i]);
    }
    return difference;
}

std::string TerminalNotGivenBack(ProgramRun& session) {
    std::string problems;
    if (session.Screen().AltScreen()) problems += "still on the alternate screen; ";
    if (!session.Screen().CursorVisible()) problems += "cursor hidden; ";
    std::string modes = ModesDifference(session.InitialModes(), session.Modes());
    if (!modes.empty()) problems += "terminal modes changed: " + modes;
    // Asks the emulated terminal what it would send for the Up key: ESC [ A in normal mode, ESC O
    // A in application mode.
    if (session.BytesFor(Key::Up) != "\x1b[A") problems += "cursor keys left in application mode; ";
    return problems;
}

}  // namespace e2e
