// The terminfo keys: capability names and the DOS keys they stand for.
#include "console/terminal/input/terminfo_keys.h"

#include <array>
#include <string>

#include "console/console.h"
#include "console/terminal/common/terminal_capabilities.h"

namespace console {
namespace {

// Keys as the terminal's description names their sequences. Ctrl+arrow names are extended
// capabilities (kLFT5 ...), present in xterm's and tmux's descriptions, missing in others;
// the decoder's own table covers those terminals.
struct TerminfoKey {
    const char* Name;
    int Scan;  // 0: the key is the character in Character
    char Character;
};

constexpr std::array<TerminfoKey, 30> kTerminfoKeys = {{
    {"kcuu1", scan::kUp, 0},
    {"kcud1", scan::kDown, 0},
    {"kcub1", scan::kLeft, 0},
    {"kcuf1", scan::kRight, 0},
    {"khome", scan::kHome, 0},
    {"kend", scan::kEnd, 0},
    {"kpp", scan::kPgUp, 0},
    {"knp", scan::kPgDn, 0},
    {"kich1", scan::kInsert, 0},
    {"kdch1", scan::kDelete, 0},
    {"kf1", 59, 0},
    {"kf2", 60, 0},
    {"kf3", 61, 0},
    {"kf4", 62, 0},
    {"kf5", 63, 0},
    {"kf6", 64, 0},
    {"kf7", 65, 0},
    {"kf8", 66, 0},
    {"kf9", 67, 0},
    {"kf10", 68, 0},
    {"kf11", scan::kF11, 0},
    {"kf12", scan::kF12, 0},
    {"kcbt", scan::kShiftTab, 0},
    {"kent", 0, '\r'},
    {"kLFT5", scan::kCtrlLeft, 0},
    {"kRIT5", scan::kCtrlRight, 0},
    {"kHOM5", scan::kCtrlHome, 0},
    {"kEND5", scan::kCtrlEnd, 0},
    {"kPRV5", scan::kCtrlPgUp, 0},
    {"kNXT5", scan::kCtrlPgDn, 0},
}};

}  // namespace

void AddTerminfoKeys(KeyDecoder& decoder) {
    for (const TerminfoKey& key : kTerminfoKeys) {
        if (auto sequence = StringCapability(key.Name)) {
            decoder.AddSequence(*sequence,
                                key.Scan ? ExtendedKey(key.Scan) : std::string(1, key.Character));
        }
    }
}

}  // namespace console
