// Terminal key sequences -> DOS key values. The modifier parameter of xterm-style sequences
// (ESC [ 1 ; m A, ESC [ 5 ; m ~) is 1 + a sum of Shift 1, Alt 2, Ctrl 4, Meta 8.
#include "console/terminal/input/terminal_key_table.h"

#include <array>
#include <charconv>
#include <vector>

#include "console/console.h"

namespace console {
namespace {

constexpr int kShift = 1, kAlt = 2, kCtrl = 4, kMeta = 8;

// A cursor or editing key: its scan code, the one it has with Ctrl (0: none) and the one the
// PC's enhanced keyboard gives it with Alt.
struct EditingCodes {
    int Plain;
    int Ctrl;
    int Alt;
};

constexpr EditingCodes kUp{scan::kUp, 0, 152}, kDown{scan::kDown, 0, 160};
constexpr EditingCodes kLeft{scan::kLeft, scan::kCtrlLeft, 155};
constexpr EditingCodes kRight{scan::kRight, scan::kCtrlRight, 157};
constexpr EditingCodes kHome{scan::kHome, scan::kCtrlHome, 151};
constexpr EditingCodes kEnd{scan::kEnd, scan::kCtrlEnd, 159};
constexpr EditingCodes kPgUp{scan::kPgUp, scan::kCtrlPgUp, 153};
constexpr EditingCodes kPgDn{scan::kPgDn, scan::kCtrlPgDn, 161};
constexpr EditingCodes kInsert{scan::kInsert, 0, 162}, kDelete{scan::kDelete, 0, 163};

// Scan codes of F1 to F12 alone and with Shift, Ctrl and Alt.
constexpr std::array<std::array<int, 12>, 4> kFunctionCodes = {{
    {59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 133, 134},
    {84, 85, 86, 87, 88, 89, 90, 91, 92, 93, 135, 136},
    {94, 95, 96, 97, 98, 99, 100, 101, 102, 103, 137, 138},
    {104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 139, 140},
}};

// Alt goes before Ctrl, as on the PC; Meta has no PC key.
std::optional<std::string> Editing(EditingCodes codes, int modifiers) {
    if (modifiers & kMeta) return std::nullopt;
    if (modifiers & kAlt) return ExtendedKey(codes.Alt);
    if (modifiers & kCtrl) {
        if (codes.Ctrl == 0) return std::nullopt;
        return ExtendedKey(codes.Ctrl);
    }
    return ExtendedKey(codes.Plain);
}

// F1 to F12 by number; the PC gives Alt precedence over Ctrl, and Ctrl over Shift.
std::optional<std::string> Function(int number, int modifiers) {
    if (modifiers & kMeta) return std::nullopt;
    int row = (modifiers & kAlt) ? 3 : (modifiers & kCtrl) ? 2 : (modifiers & kShift) ? 1 : 0;
    return ExtendedKey(
        kFunctionCodes[static_cast<std::size_t>(row)][static_cast<std::size_t>(number - 1)]);
}

// The numbers of ESC [ n ~: VT220 editing keys (1 Find = Home, 4 Select = End, as screen,
// tmux and the Linux console use them), rxvt's 7 Home and 8 End, and F1 to F12.
std::optional<std::string> TildeKey(int number, int modifiers) {
    switch (number) {
        case 1:
        case 7:
            return Editing(kHome, modifiers);
        case 2:
            return Editing(kInsert, modifiers);
        case 3:
            return Editing(kDelete, modifiers);
        case 4:
        case 8:
            return Editing(kEnd, modifiers);
        case 5:
            return Editing(kPgUp, modifiers);
        case 6:
            return Editing(kPgDn, modifiers);
        case 11:
        case 12:
        case 13:
        case 14:
        case 15:  // rxvt F1-F4, everyone's F5
            return Function(number - 10, modifiers);
        case 17:
        case 18:
        case 19:
        case 20:
        case 21:
            return Function(number - 11, modifiers);
        case 23:
        case 24:
            return Function(number - 12, modifiers);
        default:
            return std::nullopt;
    }
}

// The parameters as numbers; an empty one is 0. Nothing when one holds anything but digits
// (private markers such as < and ?, as mouse reports and replies have).
std::optional<std::vector<int>> Numbers(std::string_view parameters) {
    std::vector<int> numbers;
    while (true) {
        std::size_t end = parameters.find(';');
        std::string_view part = parameters.substr(0, end);
        int value = 0;
        if (!part.empty()) {
            auto [rest, error] = std::from_chars(part.data(), part.data() + part.size(), value);
            if (error != std::errc{} || rest != part.data() + part.size()) return std::nullopt;
        }
        numbers.push_back(value);
        if (end == std::string_view::npos) return numbers;
        parameters.remove_prefix(end + 1);
    }
}

// The modifier bits of parameter value m (1 to 16); nothing for a value out of range.
std::optional<int> ModifierBits(int value) {
    if (value < 1 || value > 16) return std::nullopt;
    return value - 1;
}

std::optional<EditingCodes> CursorCodes(char final) {
    switch (final) {
        case 'A':
            return kUp;
        case 'B':
            return kDown;
        case 'C':
            return kRight;
        case 'D':
            return kLeft;
        case 'H':
            return kHome;
        case 'F':
            return kEnd;
        default:
            return std::nullopt;
    }
}

// ESC [ A, or ESC [ 1 ; m A with a modifier; the same for H, F and for P to S (F1 to F4,
// which only come in this form with a modifier; ESC [ r ; c R with r > 1 is a cursor report).
std::optional<std::string> LetterKey(const std::vector<int>& numbers, bool noParameters,
                                     char final) {
    int modifiers = 0;
    if (!noParameters) {
        if (numbers.size() != 2 || numbers[0] != 1) return std::nullopt;
        auto bits = ModifierBits(numbers[1]);
        if (!bits) return std::nullopt;
        modifiers = *bits;
    }
    if (auto codes = CursorCodes(final)) return Editing(*codes, modifiers);
    if (final >= 'P' && final <= 'S' && !noParameters) return Function(final - 'P' + 1, modifiers);
    return std::nullopt;
}

// rxvt's forms: ESC [ n ^ with Ctrl, ESC [ n $ with Shift, ESC [ n @ with both, and its
// Shift+arrows ESC [ a to d.
std::optional<std::string> RxvtKey(const std::vector<int>& numbers, bool noParameters, char final) {
    if (final >= 'a' && final <= 'd') {
        if (!noParameters) return std::nullopt;
        constexpr std::array<EditingCodes, 4> kArrows = {kUp, kDown, kRight, kLeft};
        return Editing(kArrows[static_cast<std::size_t>(final - 'a')], 0);
    }
    if (numbers.size() != 1 || noParameters) return std::nullopt;
    int modifiers = final == '^' ? kCtrl : final == '$' ? kShift : kCtrl | kShift;
    return TildeKey(numbers[0], modifiers);
}

}  // namespace

std::optional<std::string> ControlSequenceKey(std::string_view parameters,
                                              std::string_view intermediates, char final) {
    if (!intermediates.empty()) return std::nullopt;
    auto numbers = Numbers(parameters);
    if (!numbers) return std::nullopt;
    bool noParameters = parameters.empty();
    switch (final) {
        case '~': {
            if (noParameters || numbers->size() > 2) return std::nullopt;
            auto bits = ModifierBits(numbers->size() == 2 ? (*numbers)[1] : 1);
            if (!bits) return std::nullopt;
            return TildeKey((*numbers)[0], *bits);
        }
        case 'Z':  // Shift+Tab (back tab)
            if (noParameters) return ExtendedKey(scan::kShiftTab);
            return std::nullopt;
        case '^':
        case '$':
        case '@':
        case 'a':
        case 'b':
        case 'c':
        case 'd':
            return RxvtKey(*numbers, noParameters, final);
        default:
            return LetterKey(*numbers, noParameters, final);
    }
}

std::optional<std::string> SingleShiftKey(std::string_view modifier, char final) {
    int modifiers = 0;
    if (!modifier.empty()) {
        auto bits = ModifierBits(modifier.size() == 1 ? modifier[0] - '0' : 0);
        if (!bits) return std::nullopt;
        modifiers = *bits;
    }
    if (auto codes = CursorCodes(final)) return Editing(*codes, modifiers);
    if (final >= 'P' && final <= 'S') return Function(final - 'P' + 1, modifiers);
    if (modifiers != 0) return std::nullopt;
    // The keypad in application mode: Enter, = and j to y for * + , - . / 0 to 9.
    if (final == 'M') return std::string(1, '\r');
    if (final == 'X') return std::string(1, '=');
    if (final >= 'j' && final <= 'y') return std::string(1, "*+,-./0123456789"[final - 'j']);
    // rxvt's Ctrl+arrows; Ctrl+Up and Ctrl+Down (a, b) have no PC code.
    if (final == 'c') return ExtendedKey(scan::kCtrlRight);
    if (final == 'd') return ExtendedKey(scan::kCtrlLeft);
    return std::nullopt;
}

std::optional<std::string> LinuxFunctionKey(char final) {
    if (final < 'A' || final > 'E') return std::nullopt;
    return Function(final - 'A' + 1, 0);
}

std::optional<std::string> AltKey(char key) {
    // The PC's scan codes follow the rows of its keyboard.
    constexpr std::array<std::string_view, 3> kRows = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
    constexpr std::array<int, 3> kFirstScan = {scan::kAltQ, scan::kAltA, scan::kAltZ};
    char upper = (key >= 'a' && key <= 'z') ? static_cast<char>(key - 'a' + 'A') : key;
    for (std::size_t row = 0; row < kRows.size(); ++row) {
        std::size_t at = kRows[row].find(upper);
        if (upper != '\0' && at != std::string_view::npos) {
            return ExtendedKey(kFirstScan[row] + static_cast<int>(at));
        }
    }
    // Alt with 1 to 9, 0, - and = is 120 to 131.
    constexpr std::string_view kDigitRow = "1234567890-=";
    if (std::size_t at = kDigitRow.find(key); key != '\0' && at != std::string_view::npos) {
        return ExtendedKey(120 + static_cast<int>(at));
    }
    return std::nullopt;
}

std::optional<std::string> WithAlt(std::string_view key) {
    if (key.size() != 2 || key[0] != '\0') return std::nullopt;
    const int code = static_cast<unsigned char>(key[1]);
    for (const EditingCodes& codes :
         {kUp, kDown, kLeft, kRight, kHome, kEnd, kPgUp, kPgDn, kInsert, kDelete}) {
        if (code == codes.Plain || (codes.Ctrl != 0 && code == codes.Ctrl)) {
            return ExtendedKey(codes.Alt);
        }
    }
    for (std::size_t row = 0; row < 3; ++row) {
        for (std::size_t number = 0; number < 12; ++number) {
            if (kFunctionCodes[row][number] == code) return ExtendedKey(kFunctionCodes[3][number]);
        }
    }
    return std::nullopt;
}

}  // namespace console
