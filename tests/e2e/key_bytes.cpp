// Key tables: what libvterm is asked to send for each key, and where the Linux console differs.
#include "tests/e2e/key_bytes.h"

#include <array>

namespace e2e {
namespace {

// Turns a Key into the bytes that a terminal of the given type sends for it. For "linux" a table
// of fixed sequences is tried first; everything else is asked of libvterm through the VtermScreen
// passed in. That part of the answer depends on the modes set by the output fed to the screen so
// far, so the program's output has to be fed before a key is looked up.
struct VtermKeyRow {
    Key key;
    std::string_view name;
    VTermKey vtermKey;
    VTermModifier modifiers;
};

// A key needs a row here for both its name and its bytes, since VtermRow answers with the first
// row, Escape, for a key it doesn't find. The Ctrl rows use the arrow's own VTermKey and differ
// only in the modifier.
constexpr std::array kVtermKeys = {
    VtermKeyRow{Key::Escape, "Escape", VTERM_KEY_ESCAPE, VTERM_MOD_NONE},
    VtermKeyRow{Key::Enter, "Enter", VTERM_KEY_ENTER, VTERM_MOD_NONE},
    VtermKeyRow{Key::Tab, "Tab", VTERM_KEY_TAB, VTERM_MOD_NONE},
    VtermKeyRow{Key::Backspace, "Backspace", VTERM_KEY_BACKSPACE, VTERM_MOD_NONE},
    VtermKeyRow{Key::Up, "Up", VTERM_KEY_UP, VTERM_MOD_NONE},
    VtermKeyRow{Key::Down, "Down", VTERM_KEY_DOWN, VTERM_MOD_NONE},
    VtermKeyRow{Key::Left, "Left", VTERM_KEY_LEFT, VTERM_MOD_NONE},
    VtermKeyRow{Key::Right, "Right", VTERM_KEY_RIGHT, VTERM_MOD_NONE},
    VtermKeyRow{Key::Home, "Home", VTERM_KEY_HOME, VTERM_MOD_NONE},
    VtermKeyRow{Key::End, "End", VTERM_KEY_END, VTERM_MOD_NONE},
    VtermKeyRow{Key::PageUp, "PgUp", VTERM_KEY_PAGEUP, VTERM_MOD_NONE},
    VtermKeyRow{Key::PageDown, "PgDn", VTERM_KEY_PAGEDOWN, VTERM_MOD_NONE},
    VtermKeyRow{Key::Insert, "Insert", VTERM_KEY_INS, VTERM_MOD_NONE},
    VtermKeyRow{Key::Delete, "Delete", VTERM_KEY_DEL, VTERM_MOD_NONE},
    VtermKeyRow{Key::F1, "F1", VTermKey(VTERM_KEY_FUNCTION(1)), VTERM_MOD_NONE},
    VtermKeyRow{Key::F2, "F2", VTermKey(VTERM_KEY_FUNCTION(2)), VTERM_MOD_NONE},
    VtermKeyRow{Key::F3, "F3", VTermKey(VTERM_KEY_FUNCTION(3)), VTERM_MOD_NONE},
    VtermKeyRow{Key::F4, "F4", VTermKey(VTERM_KEY_FUNCTION(4)), VTERM_MOD_NONE},
    VtermKeyRow{Key::F5, "F5", VTermKey(VTERM_KEY_FUNCTION(5)), VTERM_MOD_NONE},
    VtermKeyRow{Key::F10, "F10", VTermKey(VTERM_KEY_FUNCTION(10)), VTERM_MOD_NONE},
    VtermKeyRow{Key::CtrlLeft, "Ctrl+Left", VTERM_KEY_LEFT, VTERM_MOD_CTRL},
    VtermKeyRow{Key::CtrlRight, "Ctrl+Right", VTERM_KEY_RIGHT, VTERM_MOD_CTRL},
};

struct FixedKeyRow {
    Key key;
    std::string_view bytes;
};

// The Linux console's default keymap. Its cursor keys follow the cursor-key mode like
// xterm's, so they are not listed; Ctrl with an arrow sends the plain arrow.
constexpr std::array kLinuxConsoleKeys = {
    FixedKeyRow{Key::Home, "\x1b[1~"}, FixedKeyRow{Key::End, "\x1b[4~"},
    FixedKeyRow{Key::F1, "\x1b[[A"},   FixedKeyRow{Key::F2, "\x1b[[B"},
    FixedKeyRow{Key::F3, "\x1b[[C"},   FixedKeyRow{Key::F4, "\x1b[[D"},
    FixedKeyRow{Key::F5, "\x1b[[E"},   FixedKeyRow{Key::F10, "\x1b[21~"},
};

// The reference points into a constant table, so it and the name in it stay valid for the whole
// run.
const VtermKeyRow& VtermRow(Key key) {
    for (const auto& row : kVtermKeys) {
        if (row.key == key) return row;
    }
    return kVtermKeys.front();
}

}  // namespace

std::string_view KeyName(Key key) { return VtermRow(key).name; }

std::string KeyBytes(Key key, std::string_view term, VtermScreen& terminal) {
    if (term == "linux") {
        // Keys missing from this table, such as PageUp, fall through to libvterm even on the Linux
        // console.
        for (const auto& row : kLinuxConsoleKeys) {
            if (row.key == key) return std::string(row.bytes);
        }
        // Changing the key drops Ctrl, because the row for the plain arrow carries no modifier.
        // Ctrl+Left then gives ESC [ D, or ESC O D when the program has set application cursor
        // keys.
        if (key == Key::CtrlLeft) key = Key::Left;
        if (key == Key::CtrlRight) key = Key::Right;
    }
    const VtermKeyRow& row = VtermRow(key);
    return terminal.KeyBytes(row.vtermKey, row.modifiers);
}

}  // namespace e2e
